// Mode dispatch. The entry owns the run's reporter, which puts every line on standard output as
// it is said: splitting and building say their own lines to it; this file adds the easy-mode
// stage lines and the final line, and turns the result into the exit status. A build that a
// failure ended at once (kRunEnded) ends the run without a further line.
#include "cli/entry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "build/build_avb.h"
#include "build/process_end.h"
#include "cli/drop.h"
#include "cli/folder_locks.h"
#include "cli/icon_sign.h"
#include "format/messages.h"
#include "format/side_files.h"
#include "platform/console.h"
#include "platform/language.h"
#include "platform/lone_console.h"
#include "split/split_avb.h"

namespace river {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The split of the head, the split of the body and the build, on names made once. Every refusal
// that the names call for is said before the first split, once for the whole run: the build's
// (its two are the head split's one and more), and those of the pair.
int16_t EasyMode(const char* head, const char* body, Reporter& report) {
  const RunNames headNames = RunNamesOf(head);
  const RunNames bodyNames = RunNamesOf(body != nullptr ? body : "");
  const RunNames* given = body != nullptr ? &bodyNames : nullptr;
  // The body split would overwrite the head's header file, and the build read one file twice;
  // the head split would write its icon and a group bitmap as one file.
  if (BuildRefused(headNames, report)) return -1;
  // The build would look beside the head for the side files that the body split wrote elsewhere.
  if (given != nullptr && SideFoldersDiffer(headNames, bodyNames)) {
    report.Say(kNotOneFolder, head, body);
    return -1;
  }
  // The head split would drop the body's icon, and the build replace the body AVB with an avatar
  // without one.
  if (given != nullptr && IconSignOf(headNames.splitAvb) == IconSign::kNone &&
      IconSignOf(bodyNames.splitAvb) == IconSign::kIcon) {
    report.Say(kHeadAndBodySwapped, head, body);
    return -1;
  }
  const RunLocks locks({&headNames, given}, report);
  int16_t result = SplitAvb(headNames, false, false, report);
  if (result != 0) {
    report.Say(kHeadSplitResult, result);
    return result;
  }
  // No body given fails as a body AVB that cannot be opened.
  result = given != nullptr ? SplitAvb(bodyNames, true, false, report)
                            : SplitAvb(nullptr, true, false, report);
  if (result != 0) {
    report.Say(kBodySplitResult, result);
    return result;
  }
  result = BuildAvb(headNames, true, report);
  if (result != kRunEnded) report.Say(kBuildResult, result);
  return result;
}

int16_t RunMode(uint16_t mode, const char* text, const char* base, const char* second,
                Reporter& report) {
  if (mode == 5) return EasyMode(base, second, report);
  if (mode > 5) {
    report.Say(kUnknownMode, text);
    return -1;
  }
  const RunNames names = RunNamesOf(base);
  const bool isBody = mode == 1 || mode == 4;
  const bool headerOnly = mode == 3 || mode == 4;
  // No other run may use the base name's folder meanwhile.
  const RunLocks locks({&names}, report);
  if (mode == 2 ? BuildRefused(names, report) : SplitRefused(names, isBody, headerOnly, report)) {
    return -1;
  }
  return mode == 2 ? BuildAvb(names, false, report) : SplitAvb(names, isBody, headerOnly, report);
}

// A full-width digit, 0 to 9 (U+FF10 to U+FF19), at `p` in UTF-8: its value, otherwise -1.
int FullWidthDigit(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] == 0xef && u[1] == 0xbc && u[2] >= 0x90 && u[2] <= 0x99 ? u[2] - 0x90 : -1;
}

// The mode typed in full-width digits (after any white space and sign), written in half-width
// ones; empty when the mode begins otherwise.
std::string HalfWidthMode(const char* text) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  std::string half;
  if (*p == '+' || *p == '-') half += *p++;
  if (FullWidthDigit(p) < 0) return std::string();
  for (; FullWidthDigit(p) >= 0; p += 3) half += static_cast<char>('0' + FullWidthDigit(p));
  return half;
}

bool HoldsFullWidthSpace(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strstr(argv[i], "\xE3\x80\x80") != nullptr) return true;
  }
  return false;
}

// The final line, unless a build ended the run, and the exit status.
int Finish(int16_t result, Reporter& report) {
  if (result != kRunEnded) report.Say(result == 0 ? kCompleted : kErrorOccurred);
  report.Flush();
  return result == kRunEnded ? kFailureStatus : static_cast<uint8_t>(result);
}

}  // namespace

uint16_t ParseModeNumber(const char* text) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
  if (negative) value = 0u - value;
  return static_cast<uint16_t>(value);
}

void PrintUsage(Reporter& report) {
  report.Say(kUsageText);
}

int RunRiver(int argc, const char* const* argv) {
  Reporter report(stdout);
  return RunRiver(argc, argv, report);
}

int RunRiver(int argc, const char* const* argv, Reporter& report) {
  // Alone in its console, river was double-clicked or given files dropped on it in Explorer.
  const bool alone = AloneInConsole();
  if (alone && IsDrop(argc, argv)) {
    const DropPlan drop = PlanDrop(argc, argv, JapaneseInterface());
    if (drop.sentence != nullptr) {
      report.Say("%s", drop.sentence);
      report.Flush();
      return kFailureStatus;
    }
    return Finish(EasyMode(drop.head.c_str(), drop.body.c_str(), report), report);
  }
  if (argc != 3 && argc != 4) {
    PrintUsage(report);
    if (HoldsFullWidthSpace(argc, argv)) report.Say(kFullWidthSpace);
    if (alone && argc == 1) {
      report.Say("%s", JapaneseInterface() ? kDoubleClickHintJa : kDoubleClickHint);
    }
    return 0;
  }
  // Read by the number rule, full-width digits would select mode 0 and split instead.
  if (const std::string half = HalfWidthMode(argv[1]); !half.empty()) {
    report.Say(kFullWidthMode, argv[1], half.c_str());
    return Finish(-1, report);
  }
  return Finish(
      RunMode(ParseModeNumber(argv[1]), argv[1], argv[2], argc == 4 ? argv[3] : nullptr, report),
      report);
}

}  // namespace river

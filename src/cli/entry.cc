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

int16_t EasyMode(const char* head, const char* body, Reporter& report) {
  // The body split would overwrite the head's header file, and the build read one file twice.
  if (HeadHeaderIsBodyHeader(head)) {
    report.Say(kSharedHeaderFile, SuffixPath(head, kBuildHeaderSuffix).c_str());
    return -1;
  }
  // The head split would write its icon and a group bitmap as one file.
  if (IconIsGroupBitmap(head)) {
    report.Say(kIconIsGroupBitmap, SuffixPath(head, kBuildIconSuffix).c_str());
    return -1;
  }
  // The build would look beside the head for the side files that the body split wrote elsewhere.
  if (body != nullptr && SideFoldersDiffer(head, body)) {
    report.Say(kNotOneFolder, head, body);
    return -1;
  }
  // The head split would drop the body's icon, and the build replace the body AVB with an avatar
  // without one.
  if (body != nullptr && IconSignOf(SuffixPath(head, kSplitAvbSuffix)) == IconSign::kNone &&
      IconSignOf(SuffixPath(body, kSplitAvbSuffix)) == IconSign::kIcon) {
    report.Say(kHeadAndBodySwapped, head, body);
    return -1;
  }
  const RunLocks locks({head, body}, report);
  int16_t result = SplitAvb(head, false, false, report);
  if (result != 0) {
    report.Say(kHeadSplitResult, result);
    return result;
  }
  result = SplitAvb(body, true, false, report);
  if (result != 0) {
    report.Say(kBodySplitResult, result);
    return result;
  }
  result = BuildAvb(head, true, report);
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
  // No other run may use the base name's folder meanwhile.
  const RunLocks locks({base}, report);
  switch (mode) {
    case 0:
      return SplitAvb(base, false, false, report);
    case 1:
      return SplitAvb(base, true, false, report);
    case 2:
      return BuildAvb(base, false, report);
    case 3:
      return SplitAvb(base, false, true, report);
    default:
      return SplitAvb(base, true, true, report);
  }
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

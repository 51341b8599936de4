// Mode dispatch. Splitting and building print their own messages; this file adds the easy-mode
// stage lines and the final line, and turns the result into the exit status. A run-ending
// failure inside a build arrives as ProcessEnd and ends the run without a final line.
#include "cli/entry.h"

#include <cstdio>

#include "build/build_avb.h"
#include "build/process_end.h"
#include "cli/folder_locks.h"
#include "format/messages.h"
#include "format/side_files.h"
#include "platform/console.h"
#include "split/split_avb.h"

namespace river {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int16_t EasyMode(const char* head, const char* body) {
  // The body split would overwrite the head's header file, and the build read one file twice.
  if (HeadHeaderIsBodyHeader(head)) {
    Print(kSharedHeaderFile, SuffixPath(head, kBuildHeaderSuffix).c_str());
    return -1;
  }
  // The head split would write its icon and a group bitmap as one file.
  if (IconIsGroupBitmap(head)) {
    Print(kIconIsGroupBitmap, SuffixPath(head, kBuildIconSuffix).c_str());
    return -1;
  }
  // The build would look beside the head for the side files that the body split wrote elsewhere.
  if (body != nullptr && SideFoldersDiffer(head, body)) {
    Print(kNotOneFolder, head, body);
    return -1;
  }
  const RunLocks locks({head, body});
  int16_t result = SplitAvb(head, false, false);
  if (result != 0) {
    Print(kHeadSplitResult, result);
    return result;
  }
  result = SplitAvb(body, true, false);
  if (result != 0) {
    Print(kBodySplitResult, result);
    return result;
  }
  result = BuildAvb(head, true);
  Print(kBuildResult, result);
  return result;
}

int16_t RunMode(uint16_t mode, const char* text, const char* base, const char* second) {
  if (mode == 5) return EasyMode(base, second);
  if (mode > 5) {
    Print(kUnknownMode, text);
    return -1;
  }
  // No other run may use the base name's folder meanwhile.
  const RunLocks locks({base});
  switch (mode) {
    case 0:
      return SplitAvb(base, false, false);
    case 1:
      return SplitAvb(base, true, false);
    case 2:
      return BuildAvb(base, false);
    case 3:
      return SplitAvb(base, false, true);
    default:
      return SplitAvb(base, true, true);
  }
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

void PrintUsage() {
  Print(kUsageText);
}

int RunRiver(int argc, const char* const* argv) {
  if (argc != 3 && argc != 4) {
    PrintUsage();
    return 0;
  }
  int16_t result = 0;
  try {
    result = RunMode(ParseModeNumber(argv[1]), argv[1], argv[2], argc == 4 ? argv[3] : nullptr);
  } catch (const ProcessEnd& end) {
    std::fflush(stdout);
    return end.status;
  }
  Print(result == 0 ? kCompleted : kErrorOccurred);
  std::fflush(stdout);
  return static_cast<uint8_t>(result);
}

}  // namespace river

// The head of a dropped pair is the AVB that holds an icon; the base names are the paths
// without their extension.
#include "cli/drop.h"

#include "cli/icon_sign.h"
#include "format/messages.h"
#include "format/side_files.h"
#include "platform/file.h"

namespace river {
namespace {

bool IsAvbFile(const char* path) {
  return !WithoutAvbExtension(path).empty() && IsRegularFile(path);
}

}  // namespace

bool IsDrop(int argc, const char* const* argv) {
  return argc >= 2 && IsAvbFile(argv[1]);
}

DropPlan PlanDrop(int argc, const char* const* argv, bool japanese) {
  DropPlan plan;
  if (argc != 3) {
    plan.sentence = japanese ? kDropTwoFilesJa : kDropTwoFiles;
    return plan;
  }
  const bool pair = IsAvbFile(argv[2]);
  const IconSign first = pair ? IconSignOf(argv[1]) : IconSign::kUnknown;
  const IconSign second = pair ? IconSignOf(argv[2]) : IconSign::kUnknown;
  if (first == IconSign::kIcon && second == IconSign::kNone) {
    plan.head = WithoutAvbExtension(argv[1]);
    plan.body = WithoutAvbExtension(argv[2]);
  } else if (first == IconSign::kNone && second == IconSign::kIcon) {
    plan.head = WithoutAvbExtension(argv[2]);
    plan.body = WithoutAvbExtension(argv[1]);
  } else {
    plan.sentence = japanese ? kDropHeadUntoldJa : kDropHeadUntold;
  }
  return plan;
}

}  // namespace river

// avbinfo --extract: the checks that come before anything is written, in the order a user can
// act on them, then the side files, each written beside its place and renamed into it.
#include "avbinfo/extract.h"

#include <cstring>

#include "avbinfo/cli.h"
#include "avbinfo/extract_plan.h"
#include "avbinfo/inspect.h"
#include "avbinfo/put_in_place.h"
#include "format/messages.h"
#include "format/side_files.h"
#include "platform/console.h"
#include "platform/copy_buffer.h"
#include "platform/file.h"
#include "platform/lock.h"
#include "platform/shell.h"
#include "platform/system_error.h"
#include "platform/temp_file.h"

namespace river {
namespace {

// Copies [start, end) of the AVB into the empty `out`.
bool CopyRangeTo(AvbSource& source, int64_t start, int64_t end, std::FILE* out) {
  return CopyStretch(source.file.get(), start, out, 0, end - start).stop == BlockCopy::kDone;
}

bool WriteSideFile(AvbSource& source, const SideFilePlan& file, const std::string& path,
                   std::string* reason) {
  ClearSystemError();
  TempFile temp(path);
  if (temp.get() == nullptr) {
    *reason = "cannot create a temporary file beside " + path + ": " + FailureCause();
    return false;
  }
  const bool written = file.isRange ? CopyRangeTo(source, file.start, file.end, temp.get())
                                    : std::fwrite(file.bytes.data(), 1, file.bytes.size(),
                                                  temp.get()) == file.bytes.size();
  if (!written) {
    *reason = file.isRange ? Fmt("cannot copy %lld..%lld of the AVB into %s",
                                 static_cast<long long>(file.start),
                                 static_cast<long long>(file.end), path.c_str())
                           : "cannot write " + path;
    return false;
  }
  return PutInPlace(temp, path, reason);
}

void PrintLines(std::FILE* out, const char* lead, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) Put(out, Fmt("%s%s\n", lead, line.c_str()));
}

int Refuse(std::FILE* out, std::FILE* err, const std::string& file, const std::string& why) {
  std::fflush(out);
  Put(err, Fmt("avbinfo: %s: not extracted: %s\n", file.c_str(), why.c_str()));
  return kInfoFailure;
}

// What stands in the way before anything is written; kInfoSound when nothing does.
int CheckPlan(const AvbReport& report, const ExtractPlan& plan, bool force, std::FILE* out,
              std::FILE* err) {
  const std::string& file = report.path;
  if (!plan.beyondBuild.empty()) {
    PrintLines(out, "beyond a build: ", plan.beyondBuild);
    Refuse(out, err, file, "river 2 cannot build it");
    return kInfoProblems;
  }
  if (!plan.nameClash.empty()) {
    return Refuse(
        out, err, file,
        "its side files " + plan.nameClash + " would be one file; give the AVB another name first");
  }
  if (plan.iconIsGroupBitmap) {
    return Refuse(out, err, file,
                  "its icon " + plan.baseName + kSplitIconSuffix +
                      " would be a group bitmap too, which river 2 refuses; give the AVB another "
                      "name first");
  }
  PrintLines(out, "not carried over: ", plan.notCarried);
  if (!plan.notCarried.empty() && !force) {
    Refuse(out, err, file, "a rebuild would not be the same file (--force extracts it anyway)");
    return kInfoProblems;
  }
  return kInfoSound;
}

// The side files' paths, checked against the directory's entries: none may be the AVB itself,
// a directory or a name that two entries match ignoring case, and none may exist unless forced.
int CheckTargets(const std::string& directory, const AvbReport& report, const ExtractPlan& plan,
                 bool force, std::vector<std::string>* paths, std::FILE* out, std::FILE* err) {
  const std::string& file = report.path;
  if (EntryExists(directory) && !IsDirectory(directory)) {
    return Refuse(out, err, file, directory + " is no directory");
  }
  std::vector<std::string> existing;
  for (const SideFilePlan& side : plan.files) {
    const std::string path = TypedInFolder(directory, side.name);
    paths->push_back(path);
    NameClash clash;
    if (!EntryExists(path, &clash)) {
      if (!clash.refused()) continue;
      const std::string why = ClashReason(clash, "the folder of " + path);
      return Refuse(out, err, file, clash.unlisted ? why : path + " is ambiguous: " + why);
    }
    if (SameFile(path, file)) return Refuse(out, err, file, path + " is the AVB itself");
    if (IsDirectory(path)) return Refuse(out, err, file, path + " is a directory");
    existing.push_back(path);
  }
  if (existing.empty() || force) return kInfoSound;
  PrintLines(out, "exists: ", existing);
  return Refuse(out, err, file, "files of these names exist (--force replaces them)");
}

// Takes the lock that every river run takes on a folder whose side files it uses, so that none
// mixes its side files with these while they are checked and written: a run that holds it is
// waited for, with the line that river prints when it waits. A folder that cannot be locked is
// written unlocked, as river does.
void LockFolder(FolderLock* lock, const std::string& directory, std::FILE* out) {
  if (!lock->Open(directory) || lock->TryTake() != FolderLock::kBusy) return;
  Put(out, Fmt(kWaitingForFolder, ShownFolder(directory).c_str()));
  std::fflush(out);
  lock->Take();
}

}  // namespace

int RunExtraction(const std::string& directory, const std::string& file, bool force, std::FILE* out,
                  std::FILE* err) {
  AvbReport report;
  std::string reason;
  if (!InspectAvb(file, &report, &reason)) {
    Put(err, Fmt("avbinfo: %s: %s\n", file.c_str(), reason.c_str()));
    return kInfoFailure;
  }
  if (report.form == AvbForm::kSingleTable) {
    return Refuse(out, err, file,
                  "a single-table AVB, whose side files river 0 (a head) or river 1 (a body) "
                  "writes");
  }
  if (!report.problems.empty()) {
    for (const Finding& problem : report.problems) {
      Put(out, Fmt("problem: %s\n", problem.text.c_str()));
    }
    Refuse(out, err, file, "its layout has problems");
    return kInfoProblems;
  }

  AvbSource source;
  ExtractPlan plan;
  if (!OpenAvbSource(file, &source, &reason) || !PlanExtraction(source, report, &plan, &reason)) {
    Put(err, Fmt("avbinfo: %s: %s\n", file.c_str(), reason.c_str()));
    return kInfoFailure;
  }
  if (source.size != report.fileSize) {
    return Refuse(out, err, file, "it changed while it was read");
  }
  const int planStatus = CheckPlan(report, plan, force, out, err);
  if (planStatus != kInfoSound) return planStatus;
  FolderLock lock;
  const bool folderExists = IsDirectory(directory);
  if (folderExists) LockFolder(&lock, directory, out);
  std::vector<std::string> paths;
  const int targetStatus = CheckTargets(directory, report, plan, force, &paths, out, err);
  if (targetStatus != kInfoSound) return targetStatus;

  if (!EntryExists(directory)) {
    ClearSystemError();
    if (!MakeDirectory(directory)) {
      return Refuse(out, err, file,
                    "cannot make the directory " + directory + ": " + FailureCause());
    }
  }
  if (!folderExists) LockFolder(&lock, directory, out);
  for (size_t i = 0; i < plan.files.size(); ++i) {
    if (!WriteSideFile(source, plan.files[i], paths[i], &reason)) {
      std::fflush(out);
      Put(err, Fmt("avbinfo: %s\n", reason.c_str()));
      if (i > 0) Put(err, Fmt("avbinfo: the %zu side files before it are in place\n", i));
      return kInfoFailure;
    }
  }
  Put(out, Fmt("%zu side files written into %s\n", plan.files.size(), directory.c_str()));
  Put(out, Fmt("build it again with: %s 2 %s\n", RiverCommand(),
               QuotedForShell(TypedInFolder(directory, plan.baseName)).c_str()));
  std::fflush(out);
  return kInfoSound;
}

}  // namespace river

// The temporary output of a build, and with it the whole discipline of replacing a file: the new
// content goes into a file created exclusively, under a unique name, beside the file it is to
// replace, with that file's permissions and owner from the start; a signal that ends the process
// removes it; once complete it is synced, closed and renamed over its target in one step, and
// the directory is synced; on every other way out it is removed. Each platform's half is one
// file: temp_file_posix.cc and temp_file_win32.cc.
#pragma once

#include <cstdio>
#include <string>

#include "platform/file.h"

namespace river {

// The start of every temporary file's name; a unique suffix follows.
inline constexpr char kTempFilePrefix[] = ".river-";

class TempFile {
 public:
  // Whether putting the file in place waits until it and its directory entry are on the device:
  // a build's output does; a split's side files, derived from an AVB that stays untouched, need
  // not.
  enum Sync { kSynced, kNotSynced };

  // Creates the file beside `target`, guarded against signals from the moment it exists. get()
  // is null when no such file can be made, or when the target's name is refused by its lookup
  // (ambiguous, or in a folder that cannot be listed; the reason then goes to `clash`).
  explicit TempFile(const std::string& target, Sync sync = kSynced, NameClash* clash = nullptr);
  // Closes and removes the file unless it was put in place.
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  std::FILE* get() const { return file_.get(); }
  const std::string& path() const { return path_; }

  enum Outcome { kReplaced, kCannotWrite, kCannotReplace };
  // Syncs (kSynced) and closes the complete file, renames it over the target, which keeps its
  // existing name, and syncs the target's directory (kSynced). The rename replaces whatever entry
  // has the target's name (a link, a FIFO, another user's file) as an entry: nothing is written
  // through it or follows it. kCannotWrite when the close or either sync fails (the directory's
  // only after the rename), kCannotReplace when the rename does; until the rename the file stays
  // for the destructor to remove.
  Outcome PutInPlace();

 private:
  std::string target_;
  Sync sync_;
  File file_;
  std::string path_;  // empty when there is no file to remove
};

// What each way of ending a PutInPlace means to its caller, chosen in one step:
// ByOutcome(temp.PutInPlace(), whenReplaced, whenCannotWrite, whenCannotReplace).
template <typename T>
T ByOutcome(TempFile::Outcome outcome, T replaced, T cannotWrite, T cannotReplace) {
  switch (outcome) {
    case TempFile::kReplaced:
      return replaced;
    case TempFile::kCannotWrite:
      return cannotWrite;
    case TempFile::kCannotReplace:
      break;
  }
  return cannotReplace;
}

}  // namespace river

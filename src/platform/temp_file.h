// The temporary output of a build, and with it the whole discipline of replacing a file: the new
// content goes into a file created exclusively, under a unique name, beside the file it is to
// replace, on POSIX with that file's permissions and owner from the start (on Windows it has
// what the folder gives a new file); a signal that ends the process removes it; once complete it
// is synced, closed and renamed over its target in one step, and the directory is synced; on
// every other way out it is removed. A split's side file, where the system allows, is made
// without any name at all and linked in under its own name once complete, so that even a kill
// leaves nothing. Each platform's half is one file: temp_file_posix.cc and temp_file_win32.cc.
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
  // not. A file kNotSynced is one written at once, as a side file is: on Linux it is made
  // anonymously (O_TMPFILE) and its target's name is looked up once, when it is put in place; a
  // new name is then linked to it, which never replaces or follows an entry, and an existing one
  // is replaced by a rename as for a build. The name listings keep nothing of its name.
  enum Sync { kSynced, kNotSynced };

  // Creates the file beside `target`, guarded against signals from the moment it has a name.
  // get() is null when no such file can be made, or when the target's name is refused by its
  // lookup (ambiguous, or in a folder that cannot be listed; the reason then goes to `clash`).
  // A file that cannot be made leaves its cause for SystemError() (platform/system_error.h).
  explicit TempFile(const std::string& target, Sync sync = kSynced, NameClash* clash = nullptr);
  // Closes and removes the file unless it was put in place.
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // The file as a stream, made at the first call (on POSIX; a copy by descriptor needs none).
  std::FILE* get() const;
  int descriptor() const { return fd_; }
  // The temporary name; empty for an anonymous file.
  const std::string& path() const { return path_; }

  enum Outcome { kReplaced, kCannotWrite, kCannotReplace };
  // Syncs (kSynced) and closes the complete file, renames it over the target, which keeps its
  // existing name, and syncs the target's directory (kSynced). The rename replaces whatever entry
  // has the target's name (a link, a FIFO, another user's file) as an entry: nothing is written
  // through it or follows it. kCannotWrite when the close or either sync fails (the directory's
  // only after the rename), kCannotReplace when the rename does; until the rename the file stays
  // for the destructor to remove. A target name refused when it is looked up here gives
  // kCannotReplace, with the reason in `clash`. A close, sync or rename that fails leaves its
  // cause for SystemError().
  Outcome PutInPlace(NameClash* clash = nullptr);

 private:
  bool CloseFile();
  Outcome LinkInPlace(NameClash* clash);
  Outcome RenameInPlace(const std::string& resolved);

  std::string target_;
  Sync sync_;
  mutable File file_;
  int fd_ = -1;
  bool anonymous_ = false;
  std::string path_;  // empty when there is no named file to remove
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

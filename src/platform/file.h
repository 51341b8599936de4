// The file system as this program sees it: byte-stream files opened by name, where a backslash
// separates like a slash and the last component of a name is matched without regard to ASCII
// case. Nothing outside src/platform calls the operating system for files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/name_clash.h"

namespace river {

struct FileCloser {
  void operator()(std::FILE* file) const;
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The name under which the system knows `path`: the exact name when it exists, otherwise the one
// entry of its directory whose name equals its last component ignoring ASCII case, otherwise the
// path as given (with native separators). An ambiguous name, or one that needs a listing of a
// directory that cannot be read, gives an empty text, which names no file, and the reason goes
// to `clash` when it is given. Every function below that takes a name looks it up this way and
// fails on such a name, filling in `clash` the same way.
std::string ResolvePath(const std::string& path, NameClash* clash = nullptr);

// While a NameListings lives, a directory in which a name has to be looked up without regard to
// case is read once and kept in memory. The creations and removals made through this file layer
// keep that listing current; one whose directory has changed otherwise (its modification or
// status-change time differs), or that names an entry which has gone, is read again. The exact
// name is always looked for on disk first. Without a NameListings every lookup without regard to
// case reads the directory. It works by being alive alone (a count of the living ones switches
// the keeping on): a run's step declares one at its start, names it nowhere, and its end ends the
// keeping.
class NameListings {
 public:
  NameListings();
  ~NameListings();
  NameListings(const NameListings&) = delete;
  NameListings& operator=(const NameListings&) = delete;
};

// A change to a directory entry that other platform code makes itself (a temporary file made,
// renamed or removed, a file linked in), announced to the name listings so that they stay
// current without reading the directory again: made right before the change, told of each entry
// right after it. The directory is looked at only while a listing of some directory is kept.
class EntryChange {
 public:
  EntryChange() = default;  // no listing to keep current
  explicit EntryChange(const std::string& path);
  // `path`, in the same directory, now exists (`present`) or has gone. With `keepName` false the
  // listing takes the directory's new times but keeps nothing of the name: for a temporary name,
  // which is never looked up, and for a split's side files, whose names differ from one another
  // ignoring case and are looked up only before each is made, so that the listing's memory does
  // not grow with their number.
  void Made(const std::string& path, bool present, bool keepName = true) const;

 private:
  friend struct NameForChange;
  bool known_ = false;
  // The directory's modification and status-change times before the change, in nanoseconds.
  int64_t modified_ = 0;
  int64_t changed_ = 0;
};

// One look-up of a name for a change that follows it at once: the name as ResolvePath gives it,
// what stands there, and the directory as the look-up saw it (a name that needed the listing has
// had its directory's times checked, which the change then takes for its own before).
struct NameForChange {
  std::string path;      // empty when the name is refused; the reason goes to `clash`
  bool exists = false;   // an entry of that name stands there, of any kind
  bool regular = false;  // and it is a regular file, with these:
  uint32_t mode = 0;     // permission bits
  int64_t owner = -1;
  int64_t group = -1;
  EntryChange change;

  static NameForChange Of(const std::string& path, NameClash* clash = nullptr);
};

// Everything of `path` before its last component, with its separator; empty for a bare name.
std::string DirectoryOf(const std::string& path);

// Whether the folder of `path` (its last component aside) may be listed, so that no name in it
// is refused as unlisted; looked at now, without reading it. Always so on Windows.
bool FolderCanBeListed(const std::string& path);

// An existing regular file for binary reading; empty when it cannot be opened. Anything else of
// that name (a FIFO, a device, a directory) is no file to read: it is refused at once, without
// waiting for a writer or for input. Leaves the cause of a failure for SystemError()
// (platform/system_error.h), except for such an entry, where it leaves none.
File OpenRead(const std::string& path, NameClash* clash = nullptr);

// A file created, or emptied when it exists, for binary writing; an existing entry keeps its
// own name. Empty when it cannot be opened. For the page's scratch files in its memory file
// system and for tests: every file that river or avbinfo writes goes through the temporary-file
// module.
File OpenWrite(const std::string& path, NameClash* clash = nullptr);

// Whether a directory entry of that name exists, of any kind: an unreadable file, a directory
// or a link that leads nowhere counts. An ambiguous name is no entry; its two go to `clash`.
bool EntryExists(const std::string& path, NameClash* clash = nullptr);

// Whether the name leads, through any links, to a regular file.
bool IsRegularFile(const std::string& path);

bool IsDirectory(const std::string& path);

// Makes one directory (its parent must exist). False when it cannot be made, with the cause left
// for SystemError().
bool MakeDirectory(const std::string& path);

// Whether both names lead, through any links, to one existing file.
bool SameFile(const std::string& a, const std::string& b);

// Deletes a file; whether that succeeds is not reported.
void Remove(const std::string& path, NameClash* clash = nullptr);

// Reads up to `size` bytes from byte `offset` of an open file, going on after a short read until
// the file ends; the bytes read, or -1 when a read fails. The stream's own position and buffer
// are not used (on POSIX not moved either), so one open file serves every read of a split.
int64_t ReadAt(std::FILE* file, int64_t offset, void* buffer, size_t size);

// The descriptor of an open file, as the C library numbers it.
int Descriptor(std::FILE* file);

// Length of an open file, or -1.
int64_t FileLength(std::FILE* file);

bool SeekTo(std::FILE* file, int64_t offset);
bool SeekToEnd(std::FILE* file);
// Position of an open file, or -1.
int64_t Tell(std::FILE* file);

// Flushes and closes a file that was written, reporting whether everything reached the system.
bool CloseChecked(File& file);

}  // namespace river

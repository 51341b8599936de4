// The file system as this program sees it: byte-stream files opened by name, where a backslash
// separates like a slash and the last component of a name is matched without regard to ASCII
// case. Nothing outside src/platform calls the operating system for files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace river {

struct FileCloser {
  void operator()(std::FILE* file) const;
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Why a looked-up name has no entry to choose. Two entries of one directory whose names equal it
// ignoring ASCII case, the first two in byte order, when no entry has that name exactly: such a
// name is ambiguous, since either could be an unrelated file. Or `unlisted`: no entry has the
// name exactly and the directory, which exists, may not be read to look for it in another case,
// so river cannot know whether one stands there.
struct NameClash {
  std::string first;
  std::string second;
  bool unlisted = false;

  bool refused() const { return !first.empty() || unlisted; }
};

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
// case reads the directory.
class NameListings {
 public:
  NameListings();
  ~NameListings();
  NameListings(const NameListings&) = delete;
  NameListings& operator=(const NameListings&) = delete;
};

// A change to a directory entry that other platform code makes itself (a temporary file made,
// renamed or removed), announced to the name listings so that they stay current without reading
// the directory again: made right before the change, told of each entry right after it.
class EntryChange {
 public:
  explicit EntryChange(const std::string& path);
  // `path`, in the same directory, now exists (`present`) or has gone.
  void Made(const std::string& path, bool present) const;

 private:
  bool known_ = false;
  // The directory's modification and status-change times before the change, in nanoseconds.
  int64_t modified_ = 0;
  int64_t changed_ = 0;
};

// Everything of `path` before its last component, with its separator; empty for a bare name.
std::string DirectoryOf(const std::string& path);

// An existing regular file for binary reading; empty when it cannot be opened. Anything else of
// that name (a FIFO, a device, a directory) is no file to read: it is refused at once, without
// waiting for a writer or for input.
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

// Makes one directory (its parent must exist). False when it cannot be made.
bool MakeDirectory(const std::string& path);

// Whether both names lead, through any links, to one existing file.
bool SameFile(const std::string& a, const std::string& b);

// Deletes a file; whether that succeeds is not reported.
void Remove(const std::string& path, NameClash* clash = nullptr);

// Length of an open file, or -1.
int64_t FileLength(std::FILE* file);

bool SeekTo(std::FILE* file, int64_t offset);
bool SeekToEnd(std::FILE* file);
// Position of an open file, or -1.
int64_t Tell(std::FILE* file);

// Flushes and closes a file that was written, reporting whether everything reached the system.
bool CloseChecked(File& file);

}  // namespace river

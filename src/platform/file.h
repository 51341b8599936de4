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

// The name under which the system knows `path`: the exact name when it exists, otherwise the
// first entry of its directory, in byte order, that equals its last component ignoring ASCII
// case, otherwise the path as given (with native separators).
std::string ResolvePath(const std::string& path);

// Everything of `path` before its last component, with its separator; empty for a bare name.
std::string DirectoryOf(const std::string& path);

// An existing file for binary reading; empty when it cannot be opened.
File OpenRead(const std::string& path);

// A file created, or emptied when it exists, for binary writing; an existing entry keeps its
// own name. Empty when it cannot be opened.
File OpenWrite(const std::string& path);

bool Exists(const std::string& path);

// Whether a directory entry of that name exists, of any kind: an unreadable file, a directory
// or a link that leads nowhere counts.
bool EntryExists(const std::string& path);

bool IsDirectory(const std::string& path);

// Makes one directory (its parent must exist). False when it cannot be made.
bool MakeDirectory(const std::string& path);

// Whether both names lead, through any links, to one existing file.
bool SameFile(const std::string& a, const std::string& b);

// Deletes a file; whether that succeeds is not reported.
void Remove(const std::string& path);

// Length of an open file, or -1.
int64_t FileLength(std::FILE* file);

bool SeekTo(std::FILE* file, int64_t offset);
bool SeekToEnd(std::FILE* file);
// Position of an open file, or -1.
int64_t Tell(std::FILE* file);

// Flushes and closes a file that was written, reporting whether everything reached the system.
bool CloseChecked(File& file);

}  // namespace river

// POSIX file layer: backslashes become slashes, and a last component that does not exist under
// its exact name is looked up in its directory without regard to ASCII case.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/file.h"

namespace river {
namespace {

std::string NativeSeparators(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return a[i] == '\0' && i == b.size();
}

bool EntryExistsExactly(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
  std::string native = NativeSeparators(path);
  if (native.empty() || EntryExistsExactly(native)) return native;
  const size_t slash = native.rfind('/');
  const std::string last = slash == std::string::npos ? native : native.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return native;
  const std::string prefix = slash == std::string::npos ? "" : native.substr(0, slash + 1);
  const std::string dirName = prefix.empty() ? "." : prefix;

  DIR* dir = opendir(dirName.c_str());
  if (dir == nullptr) return native;
  std::string best;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (EqualIgnoringAsciiCase(entry->d_name, last) && (!found || best > entry->d_name)) {
      best = entry->d_name;
      found = true;
    }
  }
  closedir(dir);
  return found ? prefix + best : native;
}

std::string DirectoryOf(const std::string& path) {
  const std::string native = NativeSeparators(path);
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
}

File OpenRead(const std::string& path) {
  File file(std::fopen(ResolvePath(path).c_str(), "rb"));
  // A directory opens on POSIX but holds no bytes to read: it is no file.
  struct stat info;
  if (file && (fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode))) file.reset();
  return file;
}

File OpenWrite(const std::string& path) {
  return File(std::fopen(ResolvePath(path).c_str(), "wb"));
}

bool Exists(const std::string& path) {
  // Existence as the program means it: a file that can be opened for reading.
  return OpenRead(path) != nullptr;
}

bool EntryExists(const std::string& path) {
  return EntryExistsExactly(ResolvePath(path));
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(ResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectory(const std::string& path) {
  return mkdir(NativeSeparators(path).c_str(), 0777) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return stat(ResolvePath(a).c_str(), &first) == 0 && stat(ResolvePath(b).c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void Remove(const std::string& path) {
  unlink(ResolvePath(path).c_str());
}

int64_t FileLength(std::FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool SeekTo(std::FILE* file, int64_t offset) {
  return offset >= 0 && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool SeekToEnd(std::FILE* file) {
  return fseeko(file, 0, SEEK_END) == 0;
}

int64_t Tell(std::FILE* file) {
  return static_cast<int64_t>(ftello(file));
}

}  // namespace river

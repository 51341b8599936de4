// Windows file layer: the system already takes a slash or a backslash as a separator and
// matches names without regard to case, so paths go to it as they are. Only the name that an
// existing entry already has is looked up, so that a replaced file keeps it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/code_page.h"
#include "platform/file.h"

namespace river {
namespace {

// The volume and file index that tell one file from every other, or false.
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  const HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, info) != 0;
  CloseHandle(handle);
  return known;
}

}  // namespace

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool EntryExists(const std::string& path, NameClash* /*clash*/) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeDirectory(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  return FileIdentity(a, &first) && FileIdentity(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// A trail byte of the ANSI code page that looks like a backslash separates nothing.
std::string DirectoryOf(const std::string& path) {
  const LeadByteTest isLead = PlatformLeadByteTest();
  const auto lead = [isLead](char c) {
    return isLead != nullptr && isLead(static_cast<unsigned char>(c));
  };
  // "C:NAME" names a file in the current directory of drive C:.
  size_t start = path.size() >= 2 && path[1] == ':' && !lead(path[0]) ? 2 : 0;
  for (size_t i = start; i < path.size(); ++i) {
    if (lead(path[i]) && i + 1 < path.size()) {
      ++i;
    } else if (path[i] == '/' || path[i] == '\\') {
      start = i + 1;
    }
  }
  return path.substr(0, start);
}

// Lookups go to the system, which keeps its own cache of directories.
NameListings::NameListings() = default;
NameListings::~NameListings() = default;

std::string ResolvePath(const std::string& path, NameClash* /*clash*/) {
  // Windows itself matches names without regard to case, so a name is never ambiguous here.
  // Wildcards have no place in a file name; FindFirstFile would take them as a pattern.
  if (path.empty() || path.find_first_of("*?") != std::string::npos) return path;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  const std::string name = found.cFileName;
  const std::string directory = DirectoryOf(path);
  // Only a different spelling of the same last component is taken; "." or a root stay as given.
  if (_stricmp(name.c_str(), path.c_str() + directory.size()) != 0) return path;
  return directory + name;
}

File OpenRead(const std::string& path, NameClash* /*clash*/) {
  // A directory is no file to read, here as on POSIX.
  if (IsDirectory(path)) return File();
  return File(std::fopen(path.c_str(), "rb"));
}

File OpenWrite(const std::string& path, NameClash* /*clash*/) {
  // An existing file is emptied in place, so it keeps the name it has.
  return File(std::fopen(path.c_str(), "wb"));
}

bool Exists(const std::string& path) {
  // Existence as the program means it: a file that can be opened for reading.
  return OpenRead(path) != nullptr;
}

void Remove(const std::string& path, NameClash* /*clash*/) {
  DeleteFileA(path.c_str());
}

int64_t FileLength(std::FILE* file) {
  const int64_t length = _filelengthi64(_fileno(file));
  return length < 0 ? -1 : length;
}

bool SeekTo(std::FILE* file, int64_t offset) {
  return offset >= 0 && _fseeki64(file, offset, SEEK_SET) == 0;
}

bool SeekToEnd(std::FILE* file) {
  return _fseeki64(file, 0, SEEK_END) == 0;
}

int64_t Tell(std::FILE* file) {
  return _ftelli64(file);
}

}  // namespace river

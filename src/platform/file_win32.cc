// Windows file layer: paths arrive as UTF-8 and go to the wide system functions as UTF-16, in the
// "\\?\" form when they are long. The system already takes a slash or a backslash as a
// separator and matches names without regard to case, so only the name that an existing entry
// already has is looked up, so that a replaced file keeps it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cwchar>

#include "base/paths.h"
#include "platform/file.h"
#include "platform/utf16_win32.h"

namespace river {
namespace {

// Whether two UTF-8 names are one for the file system, which compares them without regard to
// case by its own upper-case table, as CompareStringOrdinal does.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  std::wstring wideA;
  std::wstring wideB;
  if (!WideFromUtf8(a, &wideA) || !WideFromUtf8(b, &wideB)) return false;
  if (wideA.size() > INT_MAX || wideB.size() > INT_MAX) return false;
  return CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                              static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

// A stream on a file opened by CreateFileW, shared for reading and writing as the C library
// shares the files it opens.
File OpenStream(const std::string& path, DWORD access, DWORD disposition, int flags,
                const char* mode) {
  const std::wstring wide = SystemPath(path);
  if (wide.empty()) return File();
  // Without backup semantics a directory does not open: it is no file to read or write.
  const HANDLE handle = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return File();
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return File();
  }
  std::FILE* file = _fdopen(fd, mode);
  if (file == nullptr) _close(fd);
  return File(file);
}

DWORD Attributes(const std::string& path) {
  const std::wstring wide = SystemPath(path);
  return wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
}

}  // namespace

bool EntryExists(const std::string& path, NameClash* /*clash*/) {
  return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsRegularFile(const std::string& path) {
  // A device name has the attributes of a file; only its handle tells that it is no disk file.
  EntryFacts facts;
  return GetEntryFacts(SystemPath(path), &facts) && facts.onDisk && !facts.directory;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeDirectory(const std::string& path) {
  const std::wstring wide = SystemPath(path);
  return !wide.empty() && CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  EntryFacts first;
  EntryFacts second;
  return GetEntryFacts(SystemPath(a), &first) && GetEntryFacts(SystemPath(b), &second) &&
         first.volume == second.volume && first.index == second.index;
}

std::string DirectoryOf(const std::string& path) {
  return FolderPart(path, true);
}

// Lookups go to the system, which keeps its own cache of directories.
NameListings::NameListings() = default;
NameListings::~NameListings() = default;
EntryChange::EntryChange(const std::string& /*path*/) {}
void EntryChange::Made(const std::string& /*path*/, bool /*present*/, bool /*keepName*/) const {}

std::string ResolvePath(const std::string& path, NameClash* /*clash*/) {
  // Windows itself matches names without regard to case, so a name is never ambiguous here.
  // Wildcards have no place in a file name; FindFirstFileW would take them as a pattern.
  if (path.empty() || path.find_first_of("*?<>\"") != std::string::npos) return path;
  const std::wstring wide = SystemPath(path);
  if (wide.empty()) return path;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  std::string name;
  if (!Utf8FromWide(found.cFileName, std::wcslen(found.cFileName), &name)) return path;
  const std::string directory = DirectoryOf(path);
  // Only a different spelling of the same last component is taken; "." or a root stay as given,
  // and so does a long name that was found by its short 8.3 alias.
  if (!SameNameIgnoringCase(name, path.substr(directory.size()))) return path;
  return directory + name;
}

NameForChange NameForChange::Of(const std::string& path, NameClash* /*clash*/) {
  NameForChange name;
  name.path = ResolvePath(path);
  const DWORD attributes = Attributes(name.path);
  name.exists = attributes != INVALID_FILE_ATTRIBUTES;
  name.regular = name.exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return name;
}

bool FolderCanBeListed(const std::string& /*path*/) {
  return true;  // the system itself looks names up without regard to case
}

File OpenRead(const std::string& path, NameClash* /*clash*/) {
  File file = OpenStream(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY, "rb");
  // Only a file on a disk is read: a device (CON, a serial port) or a pipe could wait for input.
  if (file && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.get())))) !=
                  FILE_TYPE_DISK) {
    file.reset();
  }
  return file;
}

File OpenWrite(const std::string& path, NameClash* /*clash*/) {
  // An existing file is emptied in place, so it keeps the name it has.
  return OpenStream(path, GENERIC_WRITE, CREATE_ALWAYS, _O_WRONLY, "wb");
}

void Remove(const std::string& path, NameClash* /*clash*/) {
  const std::wstring wide = SystemPath(path);
  if (!wide.empty()) DeleteFileW(wide.c_str());
}

int64_t ReadAt(std::FILE* file, int64_t offset, void* buffer, size_t size) {
  if (!SeekTo(file, offset)) return -1;
  const size_t got = std::fread(buffer, 1, size, file);
  return got < size && std::ferror(file) ? -1 : static_cast<int64_t>(got);
}

int Descriptor(std::FILE* file) {
  return _fileno(file);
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

// Temporary directories for tests.
#include "support/temp_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#endif

namespace river::test {
namespace {

#ifdef _WIN32
// Windows has no symbolic links in these trees, no mode bits and no mkdtemp: stand-ins.
int lstat(const char* path, struct stat* info) {
  return stat(path, info);
}
int mkdir(const char* path, int) {
  return _mkdir(path);
}

char* mkdtemp(char* pattern) {
  static unsigned counter = 0;
  const size_t length = std::strlen(pattern);
  if (length < 6) return nullptr;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The mask keeps 24 bits, so %06x gives exactly six digits, the length of the XXXXXX being
    // replaced. In process 1000 the first call gets 131001, which is 0x1ffb9 and prints as 01ffb9.
    const unsigned unique = (GetCurrentProcessId() * 131u + ++counter) & 0xffffffu;
    std::snprintf(pattern + length - 6, 7, "%06x", unique);
    // _mkdir fails on a name already taken, so creating the directory also claims the name; a
    // failure moves on to the next counter value.
    if (_mkdir(pattern) == 0) return pattern;
  }
  return nullptr;
}

std::string DefaultTempBase() {
  char base[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof base, base);
  if (n == 0 || n > MAX_PATH) return ".";
  return std::string(base, n - 1);  // without its final backslash
}
#else
std::string DefaultTempBase() {
  return "/tmp";
}
#endif

// Works depth first, because rmdir removes a directory only when it is empty. On POSIX lstat sees
// a symbolic link as itself, so the link is unlinked and its target's content stays. Errors are
// ignored, and a missing path is a no-op.
void RemoveTree(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    // EntryNames returns the whole listing with the directory closed again, so deleting entries
    // cannot disturb a scan in progress and no directory stays open during the recursion.
    for (const std::string& name : EntryNames(path)) RemoveTree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Adds the entries below root to files, keyed by relative path. root has to end in a slash, since
// names are joined to it without one: root "/t/" with relative "a" and entry "b" looks at "/t/a/b"
// and stores "a/b".
void Collect(const std::string& root, const std::string& relative,
             std::map<std::string, Bytes>* files) {
  for (const std::string& name : EntryNames(root + relative)) {
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    struct stat info;
    if (lstat((root + rel).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      (*files)[rel + "/"] = Bytes();
      Collect(root, rel, files);
    } else if (S_ISREG(info.st_mode)) {
      (*files)[rel] = ReadFile(root + rel);
    } else {
      (*files)[rel] = "<special>";
    }
  }
}

}  // namespace

std::vector<std::string> EntryNames(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open is caught here too, as writing to a stream in a failed state leaves it failed.
  if (!out) throw std::runtime_error("cannot write " + path);
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != '\0' ? std::string(base) : DefaultTempBase()) +
                        "/river-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a modifiable, NUL-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TempDir::TempDir(const std::string& path) : path_(path) {
  RemoveTree(path_);
  // mkdir fails if RemoveTree left the old directory standing or if the parent does not exist, so
  // either case throws.
  if (mkdir(path_.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path_);
}

TempDir::~TempDir() {
  RemoveTree(path_);
}

void TempDir::Write(const std::string& name, const Bytes& bytes) const {
  WriteFile(*this / name, bytes);
}

Bytes TempDir::Read(const std::string& name) const {
  return ReadFile(*this / name);
}

bool TempDir::Has(const std::string& name) const {
  struct stat info;
  return lstat((*this / name).c_str(), &info) == 0;
}

void TempDir::MakeDir(const std::string& name) const {
  mkdir((*this / name).c_str(), 0755);
}

void TempDir::WriteAll(const std::map<std::string, Bytes>& files) const {
  for (const auto& [name, bytes] : files) {
    if (!name.empty() && name.back() == '/') {
      MakeDir(name.substr(0, name.size() - 1));
    } else {
      Write(name, bytes);
    }
  }
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names = EntryNames(path_);
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, Bytes> TempDir::Files() const {
  std::map<std::string, Bytes> files;
  Collect(path_ + "/", "", &files);
  return files;
}

}  // namespace river::test

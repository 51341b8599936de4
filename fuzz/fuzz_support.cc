// Scratch directories and file helpers for the fuzz targets.
#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/temp_file.h"

namespace river::fuzz {

ScratchDir::ScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/river-fuzz-XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs a writable copy that ends in a null byte.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) Fail("mkdtemp failed");
  path_ = name.data();
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write a scratch file");
}

// A file that cannot be opened gives an empty string, as an empty file does; only `found` tells
// them apart.
std::string ReadBytes(const std::string& path, bool* found) {
  std::ifstream in(path, std::ios::binary);
  *found = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ListNames(const std::string& path) {
  std::string names;
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names += name + "\n";
    }
    closedir(dir);
  }
  return names;
}

// The prefix counts anywhere in a name, subdirectories are not searched, and a directory that
// cannot be opened counts as having none.
bool HasTempFile(const std::string& directory) {
  return ListNames(directory).find(kTempFilePrefix) != std::string::npos;
}

// abort runs no destructors, so the scratch directory of the failing input stays on disk.
void Fail(const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "river fuzz property broken: %s\n", what);
  std::abort();
}

}  // namespace river::fuzz

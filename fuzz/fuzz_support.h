// Shared pieces of the fuzz targets: a private temporary directory per input, removed with all
// it holds, and file helpers that never throw.
#pragma once

#include <string>

namespace river::fuzz {

// A fresh directory under TMPDIR (or /tmp), removed with everything below it on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
// The whole content of a file; `found` tells whether it could be read.
std::string ReadBytes(const std::string& path, bool* found);
// Names of the entries of a directory, "." and ".." left out.
std::string ListNames(const std::string& path);
bool HasTempFile(const std::string& directory);

// Stops the run with a message on standard error when a property does not hold.
[[noreturn]] void Fail(const char* what);

}  // namespace river::fuzz

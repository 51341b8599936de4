// A private temporary directory for one test, removed with everything in it afterwards.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/avb_fixture.h"

namespace river::test {

class TempDir {
 public:
  TempDir();
  // A directory at exactly `path`, made afresh: whatever was there is removed first.
  explicit TempDir(const std::string& path);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const Bytes& bytes) const;
  Bytes Read(const std::string& name) const;
  bool Has(const std::string& name) const;
  void MakeDir(const std::string& name) const;
  // Writes every file of `files`, in the form Files() gives them: a name that ends in "/" is made
  // a directory (its parents come first in that order).
  void WriteAll(const std::map<std::string, Bytes>& files) const;

  // Every file below the directory, by its path relative to it, with its content; a directory
  // appears as its name followed by "/" and no content.
  std::map<std::string, Bytes> Files() const;

  // The names of the entries directly in the directory, sorted, without reading any file.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

// The names of the entries directly in `directory` but "." and "..", in the order in which the
// system lists them; none when it cannot be read.
std::vector<std::string> EntryNames(const std::string& directory);

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace river::test

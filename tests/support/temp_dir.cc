// Temporary directories for tests.
#include "support/temp_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace river::test {
namespace {

void RemoveTree(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    if (DIR* dir = opendir(path.c_str())) {
      std::vector<std::string> names;
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
      for (const std::string& name : names) RemoveTree(path + "/" + name);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

void Collect(const std::string& root, const std::string& relative,
             std::map<std::string, Bytes>* files) {
  DIR* dir = opendir((root + relative).c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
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
  if (!out) throw std::runtime_error("cannot write " + path);
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/river-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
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

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path_.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, Bytes> TempDir::Files() const {
  std::map<std::string, Bytes> files;
  Collect(path_ + "/", "", &files);
  return files;
}

}  // namespace river::test

// SplitPath and MergePath. Paths of any length are taken whole.
#include "format/path.h"

#include <cstddef>

namespace river {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

PathParts SplitPath(const std::string& path) {
  PathParts parts;
  size_t start = path.find_first_not_of(' ');
  // A path that is empty or all spaces leaves every part empty.
  if (start == std::string::npos) return parts;
  const std::string text = path.substr(start);

  size_t pos = 0;
  if (text.size() >= 2 && text[1] == ':') {
    parts.drive = text.substr(0, 2);
    pos = 2;
  }

  // The last separator after the drive.
  size_t nameStart = pos;
  // With no separator nameStart stays at pos, so everything after the drive is the name: "C:head"
  // gives drive "C:" and name "head".
  for (size_t i = pos; i < text.size(); ++i) {
    if (IsSeparator(text[i])) nameStart = i + 1;
  }
  std::string last = text.substr(nameStart);
  // Such a last part is a folder, so it stays in the directory and MergePath adds a separator
  // behind it: ".." and "BODY" join as "..\BODY".
  if (last == "." || last == "..") {
    parts.directory = text.substr(pos);
    return parts;
  }
  parts.directory = text.substr(pos, nameStart - pos);

  const size_t dot = last.rfind('.');
  // Without a dot, dot is npos and substr takes all of last; ".avb" gives an empty name and the
  // extension ".avb".
  parts.name = last.substr(0, dot);
  if (dot != std::string::npos) parts.extension = last.substr(dot);
  return parts;
}

std::string MergePath(const std::string& drive, const std::string& directory,
                      const std::string& name, const std::string& extension) {
  std::string path;
  if (!drive.empty()) {
    path += drive[0];
    path += ':';
  }
  if (!directory.empty()) {
    path += directory;
    if (!IsSeparator(directory.back())) path += '\\';
  }
  path += name;
  if (!extension.empty()) {
    if (extension[0] != '.') path += '.';
    path += extension;
  }
  return path;
}

}  // namespace river

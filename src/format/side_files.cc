// Side-file names and their paths.
#include "format/side_files.h"

#include <cstdio>

namespace river {

SideDir SideDirOf(const std::string& baseName, LeadByteTest isLead) {
  PathParts parts = SplitPath(baseName, isLead);
  return SideDir{parts.drive, parts.directory, isLead};
}

std::string SuffixPath(const std::string& baseName, const char* suffix) {
  return baseName + suffix;
}

std::string NumberedName(const char* pattern, int group) {
  char name[32];
  std::snprintf(name, sizeof name, pattern, group);
  return name;
}

std::string SidePath(const SideDir& side, const std::string& name, const char* extension) {
  return MergePath(side.drive, side.directory, name, extension, side.isLead);
}

std::string BodyHeaderPath(const SideDir& side) {
  return SidePath(side, kBodyHeaderName, kHeaderExtension);
}

std::string GroupFilePath(const SideDir& side, const char* pattern, int group) {
  return SidePath(side, NumberedName(pattern, group), kBitmapExtension);
}

}  // namespace river

// Side-file names and their paths.
#include "format/side_files.h"

#include <cstring>

#include "base/text.h"
#include "format/messages.h"

namespace river {

// SplitPath skips leading spaces, so the side folder of a base name typed with them is formed
// without them, while SuffixPath keeps them.
SideDir SideDirOf(const std::string& baseName) {
  PathParts parts = SplitPath(baseName);
  return SideDir{parts.drive, parts.directory};
}

std::string SuffixPath(const std::string& baseName, const char* suffix) {
  return baseName + suffix;
}

// The pattern must hold exactly one int conversion, as group is the only argument handed to Fmt.
std::string NumberedName(const char* pattern, int group) {
  return Fmt(pattern, group);
}

std::string SidePath(const SideDir& side, const std::string& name, const char* extension) {
  return MergePath(side.drive, side.directory, name, extension);
}

std::string BodyHeaderPath(const SideDir& side) {
  return SidePath(side, kBodyHeaderName, kHeaderExtension);
}

// For C:\AV\body the two paths are C:\AV\body.HED and C:\AV\BODY.HED, equal once lower-cased.
bool HeadHeaderIsBodyHeader(const std::string& baseName) {
  const std::string head = SuffixPath(baseName, kBuildHeaderSuffix);
  const std::string body = BodyHeaderPath(SideDirOf(baseName));
  // Both are formed from one base name, so they can differ only in its last component.
  return AsciiLowerCase(head) == AsciiLowerCase(body);
}

bool IsNumberedSideName(const std::string& name) {
  const std::string lower = AsciiLowerCase(name);
  for (const char* pattern : {kHeadImagePattern, kHeadMaskAPattern, kHeadMaskBPattern,
                              kBodyImagePattern, kBodyMaskPattern}) {
    // The fixed part ends before the "%": HDGRP_%02d gives "hdgrp_".
    const std::string prefix = AsciiLowerCase(std::string(pattern, std::strcspn(pattern, "%")));
    // The patterns' %02d writes at least two digits, so "hdgrp_7" does not match.
    if (lower.size() < prefix.size() + 2 || lower.compare(0, prefix.size(), prefix) != 0) continue;
    // npos means that digits run to the end of the name; "hdgrp_07x" stops at the x and is no
    // match.
    const size_t digits = lower.find_first_not_of("0123456789", prefix.size());
    if (digits == std::string::npos) return true;
  }
  return false;
}

bool IconIsGroupBitmap(const std::string& baseName) {
  // The side files lie under this prefix; a base name whose suffix paths lie elsewhere (leading
  // spaces, a last part "." or "..") names no side file by its last component.
  const std::string prefix = SidePath(SideDirOf(baseName), "", "");
  // For ".." the prefix is "..\", longer than the base name, so the compare fails. Past this check
  // the base name holds the whole prefix, and substr starts within it or at its end.
  if (baseName.compare(0, prefix.size(), prefix) != 0) return false;
  return IsNumberedSideName(baseName.substr(prefix.size()));
}

RunNames RunNamesOf(const std::string& baseName) {
  RunNames names;
  names.base = baseName;
  names.side = SideDirOf(baseName);
  names.splitAvb = SuffixPath(baseName, kSplitAvbSuffix);
  names.splitHeader = SuffixPath(baseName, kSplitHeaderSuffix);
  names.splitIcon = SuffixPath(baseName, kSplitIconSuffix);
  names.buildAvb = SuffixPath(baseName, kBuildAvbSuffix);
  names.buildHeader = SuffixPath(baseName, kBuildHeaderSuffix);
  names.buildIcon = SuffixPath(baseName, kBuildIconSuffix);
  // Reads names.side, so it must come after that field is set.
  names.bodyHeader = BodyHeaderPath(names.side);
  names.headHeaderIsBodyHeader = HeadHeaderIsBodyHeader(baseName);
  names.iconIsGroupBitmap = IconIsGroupBitmap(baseName);
  return names;
}

std::string WithoutAvbExtension(const std::string& baseName) {
  const size_t n = std::strlen(kSplitAvbSuffix);
  // Keeps the subtraction below from wrapping and leaves at least one character for baseName[cut -
  // 1].
  if (baseName.size() <= n) return std::string();
  const size_t cut = baseName.size() - n;
  if (AsciiLowerCase(baseName.substr(cut)) != kSplitAvbSuffix) return std::string();
  const char before = baseName[cut - 1];
  // An extension right after a separator or a drive's colon has no name before it: C:\AV\.avb
  // gives an empty result.
  if (before == '/' || before == '\\' || before == ':') return std::string();
  return baseName.substr(0, cut);
}

std::string GroupFilePath(const SideDir& side, const char* pattern, int group) {
  return SidePath(side, NumberedName(pattern, group), kBitmapExtension);
}

std::string ShownFolder(std::string folder) {
  if (folder.empty()) return ".";
  const size_t n = folder.size();
  if (n >= 2 && (folder[n - 1] == '/' || folder[n - 1] == '\\') && folder[n - 2] != ':' &&
      folder[n - 2] != '/' && folder[n - 2] != '\\') {
    folder.pop_back();
  }
  return folder;
}

}  // namespace river

// The side files through which splitting and building meet: their suffixes, fixed names and
// numbered-name patterns, and how each path is formed from a base name (a suffix path appends
// to the base name as typed, a side path lies in the base name's drive and directory).
#pragma once

#include <string>

#include "format/path.h"

namespace river {

// The splitter writes lower-case suffixes, the builder upper-case ones; file names are matched
// without regard to case, so both name the same files.
constexpr const char* kSplitAvbSuffix = ".avb";
constexpr const char* kSplitHeaderSuffix = ".hed";
constexpr const char* kSplitIconSuffix = ".bmp";
constexpr const char* kBuildAvbSuffix = ".AVB";
constexpr const char* kBuildHeaderSuffix = ".HED";
constexpr const char* kBuildIconSuffix = ".BMP";

constexpr const char* kBodyHeaderName = "BODY";
constexpr const char* kHeaderExtension = ".HED";
constexpr const char* kBitmapExtension = ".BMP";

constexpr const char* kHeadImagePattern = "HDGRP_%02d";
constexpr const char* kHeadMaskAPattern = "HDMSKA%02d";
constexpr const char* kHeadMaskBPattern = "HDMSKB%02d";
constexpr const char* kBodyImagePattern = "BDGRP_%02d";
constexpr const char* kBodyMaskPattern = "BDMSK_%02d";

// The drive and directory of a base name, where every side path of one run lies.
struct SideDir {
  std::string drive;
  std::string directory;
};

SideDir SideDirOf(const std::string& baseName);

std::string SuffixPath(const std::string& baseName, const char* suffix);

// "HDGRP_%02d" with group 7 gives "HDGRP_07"; group 100 gives "HDGRP_100".
std::string NumberedName(const char* pattern, int group);

std::string SidePath(const SideDir& side, const std::string& name, const char* extension);

// The body header file BODY.HED beside the base name.
std::string BodyHeaderPath(const SideDir& side);

// True when a build on `baseName` would find its head header file and its body header file under
// one name: the base name's last component is BODY in some letter case, so that base + ".HED"
// and BODY.HED beside it are the same file.
bool HeadHeaderIsBodyHeader(const std::string& baseName);

// True when `name` is, ignoring ASCII case, a numbered side-file name: the fixed part of one of
// the five group patterns followed by two or more digits ("HDGRP_00", "bdmsk_123").
bool IsNumberedSideName(const std::string& name);

// True when a head split or build on `baseName` would take one of its group bitmaps for its icon:
// the base name's last component is a numbered side-file name, so that base + ".BMP" is such a
// bitmap beside it.
bool IconIsGroupBitmap(const std::string& baseName);

// The names that the runs on one base name use, made once and handed down: the split's AVB,
// header file and icon (lower-case suffixes), the build's (upper-case ones), the side folder and
// the body header file in it, and the two refusals that the names alone call for.
struct RunNames {
  std::string base;
  SideDir side;
  std::string splitAvb;
  std::string splitHeader;
  std::string splitIcon;
  std::string buildAvb;
  std::string buildHeader;
  std::string buildIcon;
  std::string bodyHeader;
  bool headHeaderIsBodyHeader = false;  // HeadHeaderIsBodyHeader
  bool iconIsGroupBitmap = false;       // IconIsGroupBitmap
};

RunNames RunNamesOf(const std::string& baseName);

// A base name typed with its extension, as a file dragged into the console gives it: when
// `baseName` ends in ".avb" in any letter case (after at least one other character), the base
// name cut before that extension (C:\AV\head.AVB gives C:\AV\head); otherwise empty.
std::string WithoutAvbExtension(const std::string& baseName);

// A folder as the line of a run that waits for it names it: "." for the current one, otherwise
// without the separator that ends it (a root or a drive's root keeps its own).
std::string ShownFolder(std::string folder);

// A group bitmap file such as HDGRP_00.BMP beside the base name.
std::string GroupFilePath(const SideDir& side, const char* pattern, int group);

}  // namespace river

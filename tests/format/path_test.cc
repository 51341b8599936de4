// SplitPath, MergePath and the side-file names formed from a base name.
#include "format/path.h"

#include <gtest/gtest.h>

#include "format/side_files.h"

namespace river {
namespace {

TEST(SplitPath, DriveAndDirectory) {
  const struct {
    const char* path;
    const char* drive;
    const char* directory;
  } cases[] = {
      {"C:\\AV\\HEAD", "C:", "\\AV\\"},
      {"C:HEAD", "C:", ""},
      {"HEAD", "", ""},
      {"AV/HEAD", "", "AV/"},
      {"AV\\MY.HEAD", "", "AV\\"},
      {"  AV\\HEAD", "", "AV\\"},
      {"a/b\\c/HEAD", "", "a/b\\c/"},
      {"AV:X\\HEAD", "", "AV:X\\"},  // a ":" past the second character is ordinary
      {".", "", "."},
      {"..", "", ".."},
      {"AV\\..", "", "AV\\.."},
      {"C:.", "C:", "."},
      {"AV\\.hidden", "", "AV\\"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.directory, c.directory) << c.path;
  }
}

TEST(SplitPath, NameAndExtension) {
  const PathParts parts = SplitPath("C:\\AV\\MY.HEAD");
  EXPECT_EQ(parts.name, "MY");
  EXPECT_EQ(parts.extension, ".HEAD");
}

TEST(SplitPath, LongDirectoryIsKeptWhole) {
  const std::string directory = std::string(200, 'd') + "\\" + std::string(70, 'e') + "\\";
  EXPECT_EQ(SplitPath(directory + "HEAD").directory, directory);
}

// Names are UTF-8, which holds no byte 0x5C or ":" inside a character: such a byte separates
// wherever it stands, even where a double-byte code page would read it as a character's second
// byte.
TEST(SplitPath, EveryBackslashSeparates) {
  EXPECT_EQ(SplitPath("A\x95\x5cHEAD").directory, "A\x95\x5c");
  EXPECT_EQ(SplitPath("\x81:HEAD").drive, "\x81:");
  // Katakana so, 0x83 0x5C in code page 932, as UTF-8 has no byte 0x5C in it.
  const PathParts parts = SplitPath("AV\\\xE3\x82\xBD");
  EXPECT_EQ(parts.directory, "AV\\");
  EXPECT_EQ(parts.name, "\xE3\x82\xBD");
}

TEST(MergePath, JoinsPartsAddingOnlyMissingSeparators) {
  const struct {
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
    const char* path;
  } cases[] = {
      {"C:", "\\AV\\", "BODY", ".HED", "C:\\AV\\BODY.HED"},
      {"C:", "", "HDGRP_00", ".BMP", "C:HDGRP_00.BMP"},
      {"", "", "BODY", ".HED", "BODY.HED"},
      {"", "AV/", "BODY", ".HED", "AV/BODY.HED"},
      {"", "AV", "BODY", ".HED", "AV\\BODY.HED"},
      {"", "..", "BODY", ".HED", "..\\BODY.HED"},
      {"", "", "BODY", "HED", "BODY.HED"},
      {"", "", "BODY", "", "BODY"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MergePath(c.drive, c.directory, c.name, c.extension), c.path) << c.path;
  }
}

// A run's names, made once from its base name: the split's in lower-case suffixes, the build's
// in upper-case ones, the body header file in the side folder, and the two refusals.
TEST(SideFiles, RunNamesOfABaseName) {
  const RunNames names = RunNamesOf("AV\\MY.HEAD");
  EXPECT_EQ(names.base, "AV\\MY.HEAD");
  EXPECT_EQ(names.side.directory, "AV\\");
  EXPECT_EQ(names.splitAvb, "AV\\MY.HEAD.avb");
  EXPECT_EQ(names.splitHeader, "AV\\MY.HEAD.hed");
  EXPECT_EQ(names.splitIcon, "AV\\MY.HEAD.bmp");
  EXPECT_EQ(names.buildAvb, "AV\\MY.HEAD.AVB");
  EXPECT_EQ(names.buildHeader, "AV\\MY.HEAD.HED");
  EXPECT_EQ(names.buildIcon, "AV\\MY.HEAD.BMP");
  EXPECT_EQ(names.bodyHeader, "AV\\BODY.HED");
  EXPECT_FALSE(names.headHeaderIsBodyHeader);
  EXPECT_FALSE(names.iconIsGroupBitmap);
  EXPECT_TRUE(RunNamesOf("AV/body").headHeaderIsBodyHeader);
  EXPECT_TRUE(RunNamesOf("AV/hdgrp_07").iconIsGroupBitmap);
}

TEST(SideFiles, PathsFormedFromABaseName) {
  const SideDir side = SideDirOf("C:\\AV\\HEAD");
  EXPECT_EQ(BodyHeaderPath(side), "C:\\AV\\BODY.HED");
  EXPECT_EQ(GroupFilePath(side, kHeadImagePattern, 0), "C:\\AV\\HDGRP_00.BMP");
  EXPECT_EQ(SuffixPath("C:\\AV\\HEAD", kSplitAvbSuffix), "C:\\AV\\HEAD.avb");
  EXPECT_EQ(GroupFilePath(SideDirOf("C:HEAD"), kBodyMaskPattern, 3), "C:BDMSK_03.BMP");
  EXPECT_EQ(BodyHeaderPath(SideDirOf("AV/HEAD")), "AV/BODY.HED");
  EXPECT_EQ(BodyHeaderPath(SideDirOf("AV\\MY.HEAD")), "AV\\BODY.HED");
  EXPECT_EQ(NumberedName(kHeadMaskAPattern, 12), "HDMSKA12");
  EXPECT_EQ(NumberedName(kHeadImagePattern, 100), "HDGRP_100");
}

// A base name whose last component is BODY in any letter case gives a head header file that is
// the body's BODY.HED; any other name, or BODY with anything around it, gives another file.
TEST(SideFiles, HeadHeaderIsBodyHeader) {
  const struct {
    const char* base;
    bool same;
  } cases[] = {
      {"BODY", true},   {"body", true},      {"av/Body", true},    {"C:\\AV\\bOdY", true},
      {"C:BODY", true}, {"BODYX", false},    {"MYBODY", false},    {"BODY.", false},
      {" BODY", false}, {"av/BODY/", false}, {"BODY/HEAD", false}, {"HEAD", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HeadHeaderIsBodyHeader(c.base), c.same) << c.base;
  }
}

// The names of numbered side files: one of the five fixed parts in any letter case, then two
// digits or more, and nothing else.
TEST(SideFiles, NumberedSideNames) {
  const struct {
    const char* name;
    bool numbered;
  } cases[] = {
      {"HDGRP_00", true},   {"hdmska00", true},   {"HdMsKb01", true},   {"BDGRP_00", true},
      {"bdmsk_02", true},   {"HDGRP_100", true},  {"BDMSK_0000", true}, {"HDGRP_0", false},
      {"HDGRP_", false},    {"HDGRP_0x", false},  {"HDGRP_00.", false}, {"HDGRP_00.BMP", false},
      {" HDGRP_00", false}, {"XHDGRP_00", false}, {"HDMSKC00", false},  {"BDMSKA00", false},
      {"HDGRP00", false},   {"HDGRP_-1", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumberedSideName(c.name), c.numbered) << c.name;
}

// The icon file base + ".BMP" is a group bitmap beside it when the base name's last component
// is a numbered side-file name; the directories and drive before it do not matter.
TEST(SideFiles, IconIsGroupBitmap) {
  const struct {
    const char* base;
    bool same;
  } cases[] = {
      {"HDGRP_00", true},       {"av/hdmskb07", true},    {"C:\\AV\\BDGRP_00", true},
      {"C:bdmsk_02", true},     {"a\\b/HDMSKA100", true}, {"HDGRP_00/HEAD", false},
      {"av/HDGRP_00.x", false}, {" HDGRP_00", false},     {"av/HDGRP_00/", false},
      {"HDGRP_00\\..", false},  {"HEAD", false},          {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IconIsGroupBitmap(c.base), c.same) << c.base;
  }
}

}  // namespace
}  // namespace river

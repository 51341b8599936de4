// Modes 0 and 1: the emotion count, the icon file and each image group's bitmap files, checked
// byte for byte against the stretches of the AVB they must hold.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

// The files a successful head split leaves beside HEAD.avb.
Files HeadSplit(const Avb& avb, const AvbDescription& d) {
  // The expectation is taken from the AVB as it stands at the call, so a test that patches or
  // extends the bytes must do so first. The bitmaps come from the description instead and do not
  // depend on the offsets in the records.
  Files files{{"HEAD.avb", avb.bytes}, {"HEAD.hed", avb.InfoBlock()}, {"HEAD.bmp", d.icon}};
  for (size_t g = 0; g < d.groups.size(); ++g) {
    files["HDGRP_" + GroupNumber(g) + ".BMP"] = d.groups[g].image;
    // HDMSKA repeats the group's image; only HDMSKB holds the mask. A group of "img" and "msk"
    // gives "img" in both HDGRP_00 and HDMSKA00.
    files["HDMSKA" + GroupNumber(g) + ".BMP"] = d.groups[g].image;
    files["HDMSKB" + GroupNumber(g) + ".BMP"] = d.groups[g].mask;
  }
  return files;
}

// The count is a parameter rather than the AVB's recordCount, so that a test can expect a patched
// count such as 0 or -1.
std::string Lines(const Avb& avb, int count) {
  return "Type : 9\nInformation block : " + std::to_string(avb.infoBlockSize) +
         " bytes.\nEmotions : " + std::to_string(count) + "\n";
}

std::string HeadLines(const Avb& avb, const AvbDescription& d) {
  // The size is narrowed to a signed 16-bit number because river prints it that way; the icon file
  // itself keeps its full length.
  return Lines(avb, avb.recordCount) +
         "Icon BMP : " + std::to_string(static_cast<int16_t>(d.icon.size())) + " bytes.\n";
}

// Closes the output of the failing runs below, after the line that gives the reason, and goes with
// exit status 255.
const char kFailed[] = "Error occurred. Program terminated.\n";

struct HeadCase {
  const char* what;
  AvbDescription description;
};

TEST(SplitBitmaps, HeadAvbsOfEveryShape) {
  // Group's third argument is the number of records that share one image and mask. "offsets a, a,
  // b" therefore has three records and prints 3 emotions, but yields files for groups 00 and 01
  // only.
  const HeadCase cases[] = {
      {"one record", AvbDescription().Icon("ICON").Group(Pattern(5000, 1), Pattern(3000, 2))},
      {"offsets a, a, b",
       AvbDescription().Icon("IC").Group("image0", "mask0", 2).Group("i1", "m1")},
      {"empty icon", AvbDescription().Group("image", "mask")},
      {"icon of 40000 bytes", AvbDescription().Icon(Pattern(40000, 9)).Group("img", "msk")},
      {"empty image", AvbDescription().Icon("I").Group("", "mask").Group("i", "")},
      {"a, b, c with two records each",
       AvbDescription().Icon("I").Group("a", "ma", 2).Group("bb", "mb", 2).Group("c", "mc", 2)},
  };
  for (const HeadCase& c : cases) {
    TempDir dir;
    const Avb avb = MakeAvb(c.description);
    dir.Write("HEAD.avb", avb.bytes);
    const RunResult run = RunRiverIn(dir.path(), {"0", "HEAD"});
    EXPECT_EQ(run.out, HeadLines(avb, c.description) + "Completed.\n") << c.what;
    EXPECT_EQ(run.status, 0) << c.what;
    // The whole folder is compared, so a surplus file fails the test just as a missing one does,
    // and an empty icon, image or mask must still leave a file of zero bytes.
    EXPECT_EQ(dir.Files(), HeadSplit(avb, c.description)) << c.what;
  }
}

// 40000 does not fit in a signed 16-bit number, so the line shows 40000 - 65536 = -25536. The
// number is spelled out here because HeadLines does the same cast and could not catch a mistake in
// it.
TEST(SplitBitmaps, IconLineShowsTheLow16BitsSigned) {
  TempDir dir;
  const AvbDescription d = AvbDescription().Icon(Pattern(40000, 9)).Group("img", "msk");
  dir.Write("HEAD.avb", MakeAvb(d).bytes);
  const RunResult run = RunRiverIn(dir.path(), {"0", "HEAD"});
  EXPECT_NE(run.out.find("Icon BMP : -25536 bytes.\n"), std::string::npos);
  EXPECT_EQ(dir.Read("HEAD.bmp").size(), 40000u);
}

// HeadSplit takes image and mask from the description, so a cut made at the second record's
// patched offset would show as files of the wrong length.
TEST(SplitBitmaps, OnlyTheFirstRecordOfAGroupSuppliesItsMask) {
  TempDir dir;
  const AvbDescription d = AvbDescription().Icon("I").Group("image", "mask", 2);
  Avb avb = MakeAvb(d);
  // The second record names a later mask offset; the cut stays at the first's.
  PutU32(avb.bytes, avb.RecordPos(1) + 8, static_cast<uint32_t>(avb.groupStart[0] + 2));
  dir.Write("HEAD.avb", avb.bytes);
  const RunResult run = RunRiverIn(dir.path(), {"0", "HEAD"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Files(), HeadSplit(avb, d));
}

// The last mask has no following image to end it, so it runs to the end of the file: "m1" followed
// by "TRAILER" becomes one mask file.
TEST(SplitBitmaps, BytesAfterTheLastMaskLandInTheLastMaskFile) {
  TempDir dir;
  const AvbDescription d = AvbDescription().Icon("I").Group("i0", "m0").Group("i1", "m1");
  Avb avb = MakeAvb(d);
  avb.bytes += "TRAILER";
  dir.Write("HEAD.avb", avb.bytes);
  ASSERT_EQ(RunRiverIn(dir.path(), {"0", "HEAD"}).status, 0);
  Files expected = HeadSplit(avb, d);
  expected["HDMSKB01.BMP"] = "m1TRAILER";
  EXPECT_EQ(dir.Files(), expected);
}

// Mode 1 prints no icon line and writes no icon file even though this AVB carries icon bytes, and
// it writes one mask file per group where mode 0 writes two. The backslash in the argument must
// work as a folder separator on the host too.
TEST(SplitBitmaps, BodyAvbHasNoIcon) {
  TempDir dir;
  dir.MakeDir("sub");
  const AvbDescription d =
      AvbDescription().Icon("NOT READ").Group("body0", "bmask0", 3).Group("body1", "bmask1");
  const Avb avb = MakeAvb(d);
  dir.Write("sub/Figure.avb", avb.bytes);
  const RunResult run = RunRiverIn(dir.path(), {"1", "sub\\Figure"});
  EXPECT_EQ(run.out, Lines(avb, 4) + "Completed.\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Files(), (Files{{"sub/", ""},
                                {"sub/Figure.avb", avb.bytes},
                                {"sub/BODY.HED", avb.InfoBlock()},
                                {"sub/BDGRP_00.BMP", "body0"},
                                {"sub/BDMSK_00.BMP", "bmask0"},
                                {"sub/BDGRP_01.BMP", "body1"},
                                {"sub/BDMSK_01.BMP", "bmask1"}}));
}

TEST(SplitBitmaps, HeadSideFilesLieInTheBaseNamesDirectory) {
  TempDir dir;
  dir.MakeDir("sub");
  const AvbDescription d = AvbDescription().Icon("I").Group("img", "msk");
  const Avb avb = MakeAvb(d);
  dir.Write("sub/HEAD.avb", avb.bytes);
  ASSERT_EQ(RunRiverIn(dir.path(), {"0", "sub/HEAD"}).status, 0);
  Files expected{{"sub/", ""}};
  // The side files carry fixed names without a folder, so each expected name gets the prefix of
  // the base name's folder; none may land in the working directory.
  for (const auto& [name, bytes] : HeadSplit(avb, d)) expected["sub/" + name] = bytes;
  EXPECT_EQ(dir.Files(), expected);
}

TEST(SplitBitmaps, NoRecordsLeavesOnlyTheHeaderFile) {
  const struct {
    int count;
    const char* reason;
  } cases[] = {{0, "it holds no emotion records"}, {-1, "its emotion count -1 is negative"}};
  for (const auto& [count, reason] : cases) {
    TempDir dir;
    Avb avb = MakeAvb(AvbDescription().Icon("I").Group("img", "msk"));
    // The count is a 16-bit field, so -1 is stored as 0xffff and must be read back as signed for
    // the message to say -1.
    PutU16(avb.bytes, avb.nameLength + 25, static_cast<uint16_t>(count));
    dir.Write("HEAD.avb", avb.bytes);
    const RunResult run = RunRiverIn(dir.path(), {"0", "HEAD"});
    EXPECT_EQ(run.out, Lines(avb, count) + "HEAD.AVB is broken: " + reason + ".\n" + kFailed);
    EXPECT_EQ(run.status, 255);
    // The information block is written before the count is checked, so HEAD.hed stays behind,
    // while the icon file is not yet there.
    EXPECT_EQ(dir.Files(), (Files{{"HEAD.avb", avb.bytes}, {"HEAD.hed", avb.InfoBlock()}}));
  }
}

TEST(SplitBitmaps, GroupNumbersReachThreeDigits) {
  TempDir dir;
  AvbDescription d = AvbDescription().Icon("I");
  // Numbers start at 0, so 101 groups are needed to reach number 100.
  for (int g = 0; g < 101; ++g) d.Group("i" + std::to_string(g), "m" + std::to_string(g));
  const Avb avb = MakeAvb(d);
  dir.Write("HEAD.avb", avb.bytes);
  ASSERT_EQ(RunRiverIn(dir.path(), {"0", "HEAD"}).status, 0);
  EXPECT_EQ(dir.Files(), HeadSplit(avb, d));
  // The literal name pins the three-digit form without relying on GroupNumber, which also builds
  // the expected names.
  EXPECT_EQ(dir.Read("HDGRP_100.BMP"), "i100");
}

TEST(SplitBitmaps, AFileThatCannotBeCreatedStopsTheSplit) {
  TempDir dir;
  AvbDescription d = AvbDescription().Icon("I");
  for (int g = 0; g < 5; ++g) d.Group("i" + std::to_string(g), "m" + std::to_string(g));
  const Avb avb = MakeAvb(d);
  dir.Write("HEAD.avb", avb.bytes);
  // A folder under the name of an output file makes creating that file fail.
  dir.MakeDir("HDMSKB03.BMP");
  const RunResult run = RunRiverIn(dir.path(), {"0", "HEAD"});
  EXPECT_EQ(run.out, HeadLines(avb, d) +
                         "Error : HDMSKB03.BMP is a folder, where a file belongs.\n"
                         "-2 HDMSKB03.BMP Write Error.\n" +
                         kFailed);
  EXPECT_EQ(run.status, 255);
  Files expected = HeadSplit(avb, d);
  // Within a group the order is HDGRP, HDMSKA, HDMSKB, so the image files of group 3 are already
  // written when its mask fails. Nothing of group 4 is started, and the files written before the
  // failure are kept.
  for (const char* gone : {"HDMSKB03.BMP", "HDGRP_04.BMP", "HDMSKA04.BMP", "HDMSKB04.BMP"}) {
    expected.erase(gone);
  }
  expected["HDMSKB03.BMP/"] = "";
  EXPECT_EQ(dir.Files(), expected);
}

TEST(SplitBitmaps, BrokenOrdersAreRefusedBeforeAnyBitmapIsWritten) {
  const AvbDescription d =
      AvbDescription().Icon("ICON").Group("i0", "m0").Group("i1", "m1").Group("i2", "m2");
  const Avb good = MakeAvb(d);
  // A record has its image offset at its start and its mask offset 8 bytes in. Each group here has
  // one record, so record and group numbers agree.
  const auto imageOf = [&](int record) { return good.RecordPos(record); };
  const auto maskOf = [&](int record) { return good.RecordPos(record) + 8; };
  const auto start = [&](int g) {
    return static_cast<uint32_t>(good.groupStart[static_cast<size_t>(g)]);
  };
  // Each case patches one 32-bit field. Sizes are differences of neighbouring offsets: in "offsets
  // a, b, a" the mask of group 1 would end at the start of group 0, before it begins. The other
  // values miss their limit by one byte, such as a mask offset of file size + 1, or a block that
  // ends one byte before the third record does.
  const struct {
    const char* what;
    int64_t pos;
    uint32_t value;
    const char* reason;
  } cases[] = {
      {"offsets a, b, a", imageOf(2), start(0), "the mask of group 1 has a negative size"},
      {"mask before image", maskOf(1), start(1) - 1, "the image of group 1 has a negative size"},
      {"first image inside the block", imageOf(0), static_cast<uint32_t>(good.infoBlockSize - 1),
       "the icon has a negative size"},
      {"mask beyond the end", maskOf(2), static_cast<uint32_t>(good.bytes.size() + 1),
       "the mask of group 2 starts beyond the end of the file"},
      {"records past the block", good.nameLength + 19, static_cast<uint32_t>(good.RecordPos(3) - 1),
       "the emotion records run past the information block"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // A fresh copy for each case keeps the patches from adding up.
    Avb avb = good;
    PutU32(avb.bytes, c.pos, c.value);
    // This case patches the stored block size itself, which river prints, so the fixture's own
    // value must follow for Lines to match.
    if (c.pos == good.nameLength + 19) avb.infoBlockSize = c.value;
    dir.Write("HEAD.avb", avb.bytes);
    const RunResult run = RunRiverIn(dir.path(), {"0", "HEAD"});
    EXPECT_EQ(run.out, Lines(avb, 3) + "HEAD.AVB is broken: " + c.reason + ".\n" + kFailed)
        << c.what;
    EXPECT_EQ(run.status, 255) << c.what;
    EXPECT_EQ(dir.Files(), (Files{{"HEAD.avb", avb.bytes}, {"HEAD.hed", avb.InfoBlock()}}))
        << c.what;
  }
}

// A body's first image may start anywhere in the file, at its very first byte too, but not
// before it.
TEST(SplitBitmaps, BodyImageBeforeTheFileIsRefused) {
  // Read as signed 32-bit numbers these offsets are -16 and -1; the second is the nearest value
  // before the file's first byte.
  for (const uint32_t first : {0xfffffff0u, 0xffffffffu}) {
    SCOPED_TRACE(first);
    TempDir dir;
    Avb avb = MakeAvb(AvbDescription().Group("i0", "m0"));
    PutU32(avb.bytes, avb.RecordPos(0), first);
    dir.Write("BODY.avb", avb.bytes);
    const RunResult run = RunRiverIn(dir.path(), {"1", "BODY"});
    EXPECT_EQ(
        run.out,
        Lines(avb, 1) + "BODY.AVB is broken: the first image starts before the file.\n" + kFailed);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(dir.Files(), (Files{{"BODY.avb", avb.bytes}, {"BODY.HED", avb.InfoBlock()}}));
  }
}

// A body has no icon between block and first image, so an image offset inside the block is
// accepted, where a head is refused for a negative icon size.
TEST(SplitBitmaps, BodyImageAtTheFirstByteIsSplit) {
  TempDir dir;
  Avb avb = MakeAvb(AvbDescription().Group("i0", "m0"));
  PutU32(avb.bytes, avb.RecordPos(0), 0);
  // Only the image offset was patched, so the record's mask offset still marks where the image
  // ends.
  const size_t mask = static_cast<size_t>(GetU32(avb.bytes, avb.RecordPos(0) + 8));
  dir.Write("BODY.avb", avb.bytes);
  const RunResult run = RunRiverIn(dir.path(), {"1", "BODY"});
  EXPECT_EQ(run.out, Lines(avb, 1) + "Completed.\n");
  EXPECT_EQ(run.status, 0);
  // With the image starting at 0, BDGRP_00 takes in the information block as well, whose bytes
  // thus appear both there and in BODY.HED.
  EXPECT_EQ(dir.Files(), (Files{{"BODY.avb", avb.bytes},
                                {"BODY.HED", avb.InfoBlock()},
                                {"BDGRP_00.BMP", avb.bytes.substr(0, mask)},
                                {"BDMSK_00.BMP", avb.bytes.substr(mask)}}));
}

}  // namespace
}  // namespace river::test

// Mode 2: the overwrite question, the information block with both tables, the image data with
// every offset and size, and the failures, each leaving an existing AVB as it was.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

// Writes the side files that splits of `head` (base HEAD) and `body` leave, as MakeAvb lays
// them out, and returns them.
Files WriteSideFiles(const TempDir& dir, const AvbDescription& head, const AvbDescription& body) {
  // The mixed case of these names is deliberate test input: river reports HEAD.HED and HEAD.BMP,
  // yet must find HEAD.hed and HEAD.bmp on a file system that tells case apart.
  Files files{{"HEAD.hed", MakeAvb(head).InfoBlock()},
              {"BODY.HED", MakeAvb(body).InfoBlock()},
              {"HEAD.bmp", head.icon}};
  for (size_t g = 0; g < head.groups.size(); ++g) {
    files["HDGRP_" + GroupNumber(g) + ".BMP"] = head.groups[g].image;
    // Mask A starts as a copy of the image; a test that must tell the two apart overwrites it.
    files["HDMSKA" + GroupNumber(g) + ".BMP"] = head.groups[g].image;
    files["HDMSKB" + GroupNumber(g) + ".BMP"] = head.groups[g].mask;
  }
  for (size_t g = 0; g < body.groups.size(); ++g) {
    files["BDGRP_" + GroupNumber(g) + ".BMP"] = body.groups[g].image;
    files["BDMSK_" + GroupNumber(g) + ".BMP"] = body.groups[g].mask;
  }
  // The map is both what is written and what the directory is later compared with, so a test that
  // changes a side file must change its entry too.
  for (const auto& [name, bytes] : files) dir.Write(name, bytes);
  return files;
}

AvbDescription Head() {
  // Two groups with three records in all. The first image has an odd width and a negative height;
  // the second is 65636 wide, of which a 16-bit size keeps 100.
  return AvbDescription()
      .Name("HeadName")
      .Icon(Pattern(300, 1))
      .Group(MakeBitmap(101, -64, 200, 'a'), Pattern(90, 2), 2)
      .Group(MakeBitmap(65536 + 100, 7, 64, 'b'), Pattern(33, 3));
}

AvbDescription Body() {
  // Four records in two groups. These files are no bitmaps, and two are a single byte long: a
  // build that asked body images for their size would fail on them.
  return AvbDescription().Name("B").Group(Pattern(70, 4), Pattern(20, 5)).Group("x", "y", 3);
}

// The pieces lie back to back. The block takes 4 + 33 + 2 * 43 + 35 = 158 bytes, the icon ends at
// 168, the head image at 268, mask A at 368, mask B at 418, the body image at 498 and the body
// mask at 538.
TEST(Build, WorkedLayout) {
  TempDir dir;
  const AvbDescription head = AvbDescription()
                                  .Name("NAME")
                                  .Icon(Pattern(10, 1))
                                  .Group(MakeBitmap(40, 30, 100, 'i'), Pattern(50, 2), 2);
  const AvbDescription body =
      AvbDescription().Name("BODYNAME").Group(Pattern(80, 3), Pattern(40, 4));
  Files files = WriteSideFiles(dir, head, body);
  dir.Write("HDMSKA00.BMP", Pattern(100, 9));  // mask A is its own file, whatever it holds
  files["HDMSKA00.BMP"] = Pattern(100, 9);

  const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"});
  EXPECT_EQ(run.out, "Completed.\n");
  EXPECT_EQ(run.status, 0);
  const Bytes built = dir.Read("HEAD.AVB");
  ASSERT_EQ(built.size(), 538u);
  // The icon's offset, which is also the size of the information block.
  EXPECT_EQ(GetU32(built, 4 + 19), 158u);
  // Both records belong to the one head group, so they carry the same three offsets and the same
  // size, which is half the image's: 40 x 30 is stored as 20 x 15.
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(GetU32(built, 31 + 43 * r), 168u);
    EXPECT_EQ(GetU32(built, 35 + 43 * r), 268u);
    EXPECT_EQ(GetU32(built, 39 + 43 * r), 368u);
    EXPECT_EQ(GetI16(built, 54 + 43 * r), 20);
    EXPECT_EQ(GetI16(built, 56 + 43 * r), 15);
  }
  EXPECT_EQ(GetU32(built, 4 + 31 + 86), 418u);
  // A body group has a single mask file, so the middle offset of its record stays 0.
  EXPECT_EQ(GetU32(built, 4 + 31 + 86 + 4), 0u);
  EXPECT_EQ(GetU32(built, 4 + 31 + 86 + 8), 498u);
  EXPECT_EQ(built.substr(268, 100), Pattern(100, 9));
  // Outside easy mode every side file stays.
  files["HEAD.AVB"] = built;
  EXPECT_EQ(dir.Files(), files);
}

// Compares the whole file, with several groups on both sides and groups whose records share one
// set of offsets.
TEST(Build, EveryBitmapAndRecordLandsWhereItsOffsetSays) {
  TempDir dir;
  WriteSideFiles(dir, Head(), Body());
  const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"});
  EXPECT_EQ(run.out, "Completed.\n");
  EXPECT_EQ(dir.Read("HEAD.AVB"), ExpectedBuild(Head(), Body(), false));
}

// Started without a standard input, river's first new descriptor is 0, which the folder's lock
// then takes (the lock's own test shows it still locks): the question must not take that
// directory for an answer, and the output must be written and put in place as ever.
TEST(Build, WithoutAStandardInput) {
  if (WindowsBinary()) GTEST_SKIP() << "descriptor 0 is a POSIX matter";
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old ? "over an old AVB" : "a new AVB");
    TempDir dir;
    Files files = WriteSideFiles(dir, Head(), Body());
    if (old) dir.Write("HEAD.AVB", "old");
    ChildOptions options{dir.path(), RiverCommand()};
    options.command.insert(options.command.end(), {"2", "HEAD"});
    // The descriptor is closed, not merely empty, so the next file river opens can receive number
    // 0.
    options.inputClosed = true;
    ChildProcess child(options);
    const RunResult run = child.Wait(kHangMs);
    if (old) {
      // No answer can be read: the question ends the run, and the old AVB stays.
      EXPECT_EQ(run.out,
                "File HEAD.AVB has already existed. Over write ?(Y/N)\nProgram terminated.\n");
      EXPECT_EQ(run.status, 255);
      files["HEAD.AVB"] = "old";
    } else {
      EXPECT_EQ(run.out, "Completed.\n");
      EXPECT_EQ(run.status, 0);
      files["HEAD.AVB"] = ExpectedBuild(Head(), Body(), false);
    }
    EXPECT_EQ(dir.Files(), files);
  }
}

// With both counts 0 the block shrinks to the name's 5 bytes plus 33, and the 9 bytes of the icon
// follow it directly.
TEST(Build, NoRecordsGivesTheBlockAndTheIconAlone) {
  TempDir dir;
  const AvbDescription none = AvbDescription().Name("EMPTY").Icon("ICONBYTES");
  WriteSideFiles(dir, none, AvbDescription().Name("BB"));
  // Header files of no records, as a damaged split might leave them.
  Bytes headHeader = MakeHeader("EMPTY", {});
  dir.Write("HEAD.hed", headHeader);
  dir.Write("BODY.HED", MakeHeader("BB", {}));
  ASSERT_EQ(RunRiverIn(dir.path(), {"2", "HEAD"}).status, 0);
  const Bytes built = dir.Read("HEAD.AVB");
  EXPECT_EQ(built, ExpectedBuild(none, AvbDescription().Name("BB"), false));
  EXPECT_EQ(built.size(), 5u + 33 + 9);
  // From byte 28 on: table type 4 with count 0, table type 5 with count 0, then the closing word
  // 6. The length is given because the literal holds zero bytes.
  EXPECT_EQ(built.substr(5 + 23, 10), Bytes("\x04\x00\x00\x00\x05\x00\x00\x00\x06\x00", 10));
}

TEST(Build, GroupsComeFromAdjacentEqualStoredOffsets) {
  // Stored offsets a, b, a make three head groups, so three sets of group files are read.
  TempDir dir;
  const AvbDescription head = AvbDescription()
                                  .Name("H")
                                  .Icon("I")
                                  .Group(MakeBitmap(2, 2, 30, '0'), "m0")
                                  .Group(MakeBitmap(4, 4, 30, '1'), "m1")
                                  .Group(MakeBitmap(6, 6, 30, '2'), "m2");
  WriteSideFiles(dir, head, Body());
  // The first and third offsets are equal but not adjacent. Grouping by value would find only two
  // groups and leave the files numbered 02 unread.
  dir.Write("HEAD.hed", MakeHeader("H", {500, 600, 500}));
  const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("HEAD.AVB"), ExpectedBuild(head, Body(), false));
}

// Characters other than y and n in either case are passed over, among them a line break and the
// escape sequence of an arrow key. Input that ends before an answer counts as a refusal, as "" and
// "abc" show.
TEST(Build, OverwriteQuestionFromPipedInput) {
  const Bytes old = "the old avatar";
  const std::string question = "File HEAD.AVB has already existed. Over write ?(Y/N)";
  const struct {
    const char* input;
    bool replaced;
  } cases[] = {{"y", true},  {"Y", true},  {"a\nY", true}, {"\x1b[Ay", true},
               {"n", false}, {"N", false}, {"", false},    {"abc", false}};
  for (const auto& c : cases) {
    TempDir dir;
    Files files = WriteSideFiles(dir, Head(), Body());
    // The old file is spelled differently from the name in the question. It must be recognised as
    // the same AVB, and the new one must take its place under the old spelling, with no second
    // file beside it.
    dir.Write("Head.avb", old);
    const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"}, c.input);
    if (c.replaced) {
      EXPECT_EQ(run.out, question + "\nCompleted.\n") << c.input;
      EXPECT_EQ(run.status, 0);
      files["Head.avb"] = ExpectedBuild(Head(), Body(), false);
    } else {
      EXPECT_EQ(run.out, question + "\nProgram terminated.\n") << c.input;
      EXPECT_EQ(run.status, 255);
      files["Head.avb"] = old;
    }
    // Comparing the whole directory also shows that no temporary file stays behind, whichever
    // answer was given.
    EXPECT_EQ(dir.Files(), files) << c.input;
  }
}

// What a failed build must leave: the old AVB as it was, every side file, no temporary file.
void ExpectNothingLost(const TempDir& dir, Files files, const Bytes& old) {
  // The map is taken by value, so the old AVB is added to a copy and the caller's entries stay as
  // they were.
  files["HEAD.AVB"] = old;
  EXPECT_EQ(dir.Files(), files);
}

// The information block of a single-table AVB as far as its last record.
Bytes HeaderUpToItsRecords(const AvbDescription& d) {
  // Records count from 0, so the position of record number recordCount is the first byte after the
  // last one.
  const Avb avb = MakeAvb(d);
  return avb.InfoBlock().substr(0, static_cast<size_t>(avb.RecordPos(avb.recordCount)));
}

TEST(Build, FailuresLeaveTheOldAvbAndEverySideFile) {
  const Bytes old = "the old avatar";
  const Bytes bodyHeader = HeaderUpToItsRecords(Body());
  Bytes bodyOfType265 = bodyHeader;
  PutU16(bodyOfType265, 1 + 23, 0x109);
  // The information block of a built AVB taken for a header file (head -c SIZE HEAD.AVB).
  const Bytes twoTableBlock =
      ExpectedBuild(Head(), Body(), false).substr(0, 8 + 33 + 43 * 3 + 35 * 4);
  const struct {
    const char* what;
    const char* remove;
    const char* replace;
    Bytes with;
    std::string out;
    int status;
  } cases[] = {
      {"missing head header", "HEAD.hed", nullptr, "", "Error occurred. Program terminated.\n",
       255},
      {"missing body header", "BODY.HED", nullptr, "", "Error occurred. Program terminated.\n",
       255},
      {"missing icon", "HEAD.bmp", nullptr, "", "Error : File HEAD.BMP can't open.\n", 255},
      {"missing head image", "HDGRP_01.BMP", nullptr, "", "Error : File HDGRP_01.BMP can't open.\n",
       255},
      {"missing body mask", "BDMSK_01.BMP", nullptr, "", "Error : File BDMSK_01.BMP can't open.\n",
       255},
      {"head image of 20 bytes", nullptr, "HDGRP_00.BMP", Pattern(20, 1),
       "GetXYsize error : HDGRP_00.BMP\nError occurred. Program terminated.\n", 255},
      {"31 head records", nullptr, "HEAD.hed", MakeHeader("H", std::vector<uint32_t>(31, 5)),
       "Error : HEAD.HED holds 31 moods, and a table of a two-table AVB holds at most 30.\n"
       "Error occurred. Program terminated.\n",
       255},
      {"negative body count", nullptr, "BODY.HED", MakeHeader("B", std::vector<uint32_t>(65535, 5)),
       "BODY.HED is broken: its emotion count -1 is outside 0 to 30.\n"
       "Error occurred. Program terminated.\n",
       255},
      {"name past the window", nullptr, "HEAD.hed", Bytes(5000, 'N'),
       "HEAD.HED is broken: the name string runs past the first 4096 bytes.\n"
       "Error occurred. Program terminated.\n",
       255},
      {"count past the window", nullptr, "BODY.HED",
       MakeHeader(Bytes(4070, 'N'), {}).substr(0, 4096),
       "BODY.HED is broken: its emotion count lies past the first 4096 bytes.\n"
       "Error occurred. Program terminated.\n",
       255},
      {"records past the window", nullptr, "BODY.HED",
       MakeHeader(Bytes(4000, 'N'), std::vector<uint32_t>(3, 5)).substr(0, 4096),
       "BODY.HED is broken: its records run past the first 4096 bytes.\n"
       "Error occurred. Program terminated.\n",
       255},
      // What a full disk leaves of a split.
      {"empty body header", nullptr, "BODY.HED", "",
       "BODY.HED is broken: it ends before its name string does.\n"
       "Error occurred. Program terminated.\n",
       255},
      {"head header cut in its name", nullptr, "HEAD.hed",
       HeaderUpToItsRecords(Head()).substr(0, 12),
       "HEAD.HED is broken: it ends before its name string does.\n"
       "Error occurred. Program terminated.\n",
       255},
      {"body header cut before its count's last byte", nullptr, "BODY.HED",
       bodyHeader.substr(0, 27),
       "BODY.HED is broken: it ends before its emotion count does.\n"
       "Error occurred. Program terminated.\n",
       255},
      {"body header cut in its last record", nullptr, "BODY.HED",
       bodyHeader.substr(0, bodyHeader.size() - 1),
       "BODY.HED is broken: it ends before its records do.\n"
       "Error occurred. Program terminated.\n",
       255},
      {"a two-table information block for the head header", nullptr, "HEAD.hed", twoTableBlock,
       "HEAD.HED is broken: its table type is 4, where 9 belongs.\n"
       "Error occurred. Program terminated.\n",
       255},
      {"a type word with a high byte", nullptr, "BODY.HED", bodyOfType265,
       "BODY.HED is broken: its table type is 265, where 9 belongs.\n"
       "Error occurred. Program terminated.\n",
       255},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Files files = WriteSideFiles(dir, Head(), Body());
    dir.Write("HEAD.AVB", old);
    if (c.remove != nullptr) {
      std::remove((dir / c.remove).c_str());
      files.erase(c.remove);
    }
    if (c.replace != nullptr) {
      dir.Write(c.replace, c.with);
      files[c.replace] = c.with;
    }
    const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"}, "y");
    EXPECT_EQ(run.out, "File HEAD.AVB has already existed. Over write ?(Y/N)\n" + c.out) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
    ExpectNothingLost(dir, files, old);
  }
}

// A header file holds all that a build takes from it once it reaches its last record.
TEST(Build, HeaderFilesThatEndWithTheirLastRecord) {
  // The counterpart of the cut headers above: one byte less than this is refused, while the rest
  // of the block after the records is not needed.
  TempDir dir;
  WriteSideFiles(dir, Head(), Body());
  dir.Write("HEAD.hed", HeaderUpToItsRecords(Head()));
  dir.Write("BODY.HED", HeaderUpToItsRecords(Body()));
  const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"});
  EXPECT_EQ(run.out, "Completed.\n");
  EXPECT_EQ(dir.Read("HEAD.AVB"), ExpectedBuild(Head(), Body(), false));
}

// Each header must be read by its own name length: records start at 1 + 27 = 28 in the head's file
// and at 300 + 27 = 327 in the body's. Positions in the output follow the head's name, as in
// WorkedLayout, where NAME and not BODYNAME sets them.
TEST(Build, HeaderFilesOfDifferentNameLengths) {
  TempDir dir;
  const AvbDescription head = Head().Name("A");
  const AvbDescription body = Body().Name(Bytes(300, 'b'));
  WriteSideFiles(dir, head, body);
  ASSERT_EQ(RunRiverIn(dir.path(), {"2", "HEAD"}).status, 0);
  EXPECT_EQ(dir.Read("HEAD.AVB"), ExpectedBuild(head, body, false));
}

}  // namespace
}  // namespace river::test

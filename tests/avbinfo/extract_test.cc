// avbinfo --extract: the side files of a two-table AVB, from which river 2 builds the same bytes
// again; an edited bitmap rebuilt into a sound file; every refusal with its lines, and no file
// written by a refused or failed extraction.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "format/layout.h"
#include "support.h"
#include "support/run_binary.h"

namespace river::test {
namespace {

using Lines = std::vector<std::string>;
using FileMap = std::map<std::string, Bytes>;

std::string N(int64_t value) {
  return std::to_string(value);
}

struct RoundTrip {
  RunResult extract;
  RunResult build;
  Bytes rebuilt;
};

// Extracts `avb` of `dir` into dir/side and, when that succeeds, builds it again there with
// river 2 on the base name HEAD.
RoundTrip ExtractAndBuild(const TempDir& dir, const std::string& avb = "HEAD.avb",
                          const Lines& options = {}) {
  Lines args = options;
  args.insert(args.end(), {"--extract", "side", avb});
  RoundTrip trip;
  trip.extract = RunAvbinfoIn(dir.path(), args);
  if (trip.extract.status != 0) return trip;
  trip.build = RunRiverIn(dir.path(), {"2", "side/HEAD"}, "y");
  if (dir.Has("side/HEAD.AVB")) trip.rebuilt = dir.Read("side/HEAD.AVB");
  return trip;
}

std::string Written(size_t headGroups, size_t bodyGroups) {
  return N(static_cast<int64_t>(3 + 3 * headGroups + 2 * bodyGroups)) +
         " side files written into side\nbuild it again with: river 2 side/HEAD\n";
}

// The directory's files apart from the ones a test put there itself.
FileMap FilesBesides(const TempDir& dir, const Lines& own) {
  FileMap files = dir.Files();
  for (const std::string& name : own) files.erase(name);
  return files;
}

// A header file as an extraction writes it: the lead and fixed words of a build, `name`, its
// own size as infoBlockSize, table type 9 and per record its image key, its mask offset and the
// kept bytes KeptBytes(i); every other byte zero.
Bytes ExpectedHeader(const Bytes& name, const std::vector<std::pair<uint32_t, uint32_t>>& records) {
  Bytes block("\x81\x00\x02\x00\x01\x00\x01\x00", 8);
  block += name + '\0';
  block += Bytes("\x08\x00\x01\x00\x02\x00\x05\x00\x03\x00", 10);
  block.append(8, '\0');
  const int64_t l = static_cast<int64_t>(name.size());
  PutU32(block, l + 19, static_cast<uint32_t>(l + 27 + 35 * records.size()));
  PutU16(block, l + 23, 9);
  PutU16(block, l + 25, static_cast<uint16_t>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    Bytes record(35, '\0');
    PutU32(record, 0, records[i].first);
    PutU32(record, 8, records[i].second);
    record.replace(12, 7, KeptBytes(static_cast<int>(i)));
    block += record;
  }
  return block;
}

TEST(Extract, SamplesGiveTheirSideFilesAndRebuildByteForByte) {
  for (const bool easy : {false, true}) {
    SCOPED_TRACE(easy ? "easy mode" : "modes 0, 1 and 2");
    TempDir dir;
    ConvertSamples(dir, easy);
    const Bytes built = dir.Read("HEAD.avb");
    const RoundTrip trip = ExtractAndBuild(dir);
    ASSERT_EQ(trip.extract.status, 0) << trip.extract.out << trip.extract.err;
    EXPECT_EQ(trip.extract.out, Written(2, 2));
    EXPECT_EQ(trip.extract.err, "");

    // Every side file, as a split of the samples writes it, apart from the header files.
    const AvbDescription head = SampleHead();
    const AvbDescription body = SampleBody();
    const int64_t l = 5;
    std::vector<std::pair<uint32_t, uint32_t>> headRecords;
    for (int i = 0; i < 4; ++i) {
      headRecords.emplace_back(GetU32(built, HeadFieldPos(l, i, 0)),
                               GetU32(built, HeadFieldPos(l, i, 2)));
    }
    std::vector<std::pair<uint32_t, uint32_t>> bodyRecords;
    for (int i = 0; i < 3; ++i) {
      bodyRecords.emplace_back(GetU32(built, BodyFieldPos(l, 4, i, 0)),
                               GetU32(built, BodyFieldPos(l, 4, i, 2)));
    }
    FileMap expected{
        {"side/", ""},
        {"side/HEAD.hed", ExpectedHeader("Smile", headRecords)},
        {"side/BODY.HED", ExpectedHeader("Smile", bodyRecords)},
        {"side/HEAD.bmp", head.icon},
    };
    for (size_t g = 0; g < 2; ++g) {
      expected["side/HDGRP_0" + N(static_cast<int64_t>(g)) + ".BMP"] = head.groups[g].image;
      expected["side/HDMSKA0" + N(static_cast<int64_t>(g)) + ".BMP"] =
          easy ? Bytes() : head.groups[g].image;
      expected["side/HDMSKB0" + N(static_cast<int64_t>(g)) + ".BMP"] = head.groups[g].mask;
      expected["side/BDGRP_0" + N(static_cast<int64_t>(g)) + ".BMP"] = body.groups[g].image;
      expected["side/BDMSK_0" + N(static_cast<int64_t>(g)) + ".BMP"] = body.groups[g].mask;
    }
    FileMap got = FilesBesides(dir, {"HEAD.avb", "BODY.avb"});
    if (!easy) {
      // Modes 0 and 1 left their own side files beside the AVBs.
      for (auto it = got.begin(); it != got.end();) {
        it = it->first.rfind("side/", 0) == 0 ? std::next(it) : got.erase(it);
      }
    }
    got.erase("side/HEAD.AVB");
    EXPECT_EQ(got, expected);

    EXPECT_EQ(trip.build.out, "Completed.\n");
    EXPECT_EQ(trip.build.status, 0);
    EXPECT_TRUE(trip.rebuilt == built) << "the rebuilt AVB differs";
  }
}

struct Shape {
  const char* what;
  AvbDescription head;
  AvbDescription body;
};

Bytes Bmp(int width, int height, char fill) {
  return MakeBitmap(width, height, 54 + static_cast<size_t>(width * height), fill);
}

std::vector<Shape> Shapes() {
  AvbDescription many = AvbDescription().Icon(Bmp(4, 4, 'i'));
  many.Group(Bmp(6, 5, 'a'), Bmp(6, 5, 'b'), 29).Group(Bmp(3, 9, 'c'), Bmp(3, 9, 'd'), 1);
  AvbDescription manyBody;
  manyBody.Group(Bmp(8, 8, 'e'), Bmp(8, 8, 'f'), 30);
  return {
      {"one group each", AvbDescription().Icon(Bmp(2, 2, 'i')).Group(Bmp(5, 5, 'a'), "m"),
       AvbDescription().Group(Bmp(7, 3, 'b'), Bmp(7, 3, 'c'))},
      {"groups of many records", many, manyBody},
      {"an empty icon", AvbDescription().Group(Bmp(5, 4, 'a'), Bmp(5, 4, 'b'), 2),
       AvbDescription().Group("x", "y")},
      {"empty masks",
       AvbDescription().Icon("icon").Group(Bmp(5, 4, 'a'), "").Group(Bmp(4, 4, 'b'), ""),
       AvbDescription().Group(Bmp(5, 5, 'c'), "", 2).Group("", "tail")},
      {"a name of 0 bytes", AvbDescription().Name("").Icon("i").Group(Bmp(3, 3, 'a'), "m"),
       AvbDescription().Name("").Group("b", "c")},
      {"a name of 60 bytes",
       AvbDescription().Name(Bytes(60, 'n')).Icon("i").Group(Bmp(3, 3, 'a'), "m", 3),
       AvbDescription().Name("body").Group("b", "c")},
  };
}

TEST(Extract, ConvertedPairsOfEveryShapeRebuildByteForByte) {
  for (const Shape& shape : Shapes()) {
    for (const bool easy : {false, true}) {
      SCOPED_TRACE(std::string(shape.what) + (easy ? ", easy mode" : ", modes 0, 1 and 2"));
      TempDir dir;
      ConvertPair(dir, shape.head, shape.body, easy);
      const Bytes built = dir.Read("HEAD.avb");
      ASSERT_TRUE(built == ExpectedBuild(shape.head, shape.body, easy))
          << "river built another file";
      const RoundTrip trip = ExtractAndBuild(dir);
      ASSERT_EQ(trip.extract.status, 0) << trip.extract.out << trip.extract.err;
      EXPECT_EQ(trip.extract.out, Written(shape.head.groups.size(), shape.body.groups.size()));
      EXPECT_EQ(trip.build.status, 0) << trip.build.out;
      EXPECT_TRUE(trip.rebuilt == built) << "the rebuilt AVB differs";
    }
  }
}

// Side files that no split writes but a build takes: no head records, no body
// records or none at all; empty
// body groups, which put a group at
// the offset of the next one; mask A stored for one head group and empty for the other; and a
// long name with more body than head records, which a body header of that name could not hold.
TEST(Extract, BuildsFromHandMadeSideFilesRebuildByteForByte) {
  struct Case {
    const char* what;
    FileMap files;
  };
  const Bytes long_name(3500, 'L');
  std::vector<uint32_t> thirty;
  for (uint32_t i = 0; i < 30; ++i) thirty.push_back(i / 10);
  const Case cases[] = {
      {"empty body groups before and after others",
       {{"HEAD.HED", MakeHeader("h", {7})},
        {"BODY.HED", MakeHeader("b", {1, 2, 2, 3, 4, 5})},
        {"HEAD.BMP", "icon"},
        {"HDGRP_00.BMP", Bmp(4, 4, 'a')},
        {"HDMSKA00.BMP", "A"},
        {"HDMSKB00.BMP", "B"},
        {"BDGRP_00.BMP", ""},
        {"BDMSK_00.BMP", ""},
        {"BDGRP_01.BMP", ""},
        {"BDMSK_01.BMP", ""},
        {"BDGRP_02.BMP", "image"},
        {"BDMSK_02.BMP", ""},
        {"BDGRP_03.BMP", ""},
        {"BDMSK_03.BMP", "mask"},
        {"BDGRP_04.BMP", ""},
        {"BDMSK_04.BMP", ""}}},
      {"no head records",
       {{"HEAD.HED", MakeHeader("h", {})},
        {"BODY.HED", MakeHeader("b", {4, 4})},
        {"HEAD.BMP", Bmp(3, 3, 'i')},
        {"BDGRP_00.BMP", "image"},
        {"BDMSK_00.BMP", "mask"}}},
      {"no body records",
       {{"HEAD.HED", MakeHeader("h", {3})},
        {"BODY.HED", MakeHeader("b", {})},
        {"HEAD.BMP", ""},
        {"HDGRP_00.BMP", Bmp(3, 3, 'a')},
        {"HDMSKA00.BMP", "A"},
        {"HDMSKB00.BMP", "B"}}},
      {"no records at all",
       {{"HEAD.HED", MakeHeader("h", {})},
        {"BODY.HED", MakeHeader("", {})},
        {"HEAD.BMP", "icon alone"}}},
      {"mask A empty in one head group",
       {{"HEAD.HED", MakeHeader("h", {1, 2})},
        {"BODY.HED", MakeHeader("b", {})},
        {"HEAD.BMP", ""},
        {"HDGRP_00.BMP", Bmp(4, 4, 'a')},
        {"HDMSKA00.BMP", ""},
        {"HDMSKB00.BMP", "B"},
        {"HDGRP_01.BMP", Bmp(2, 6, 'c')},
        {"HDMSKA01.BMP", "AA"},
        {"HDMSKB01.BMP", ""}}},
      {"a long name, 10 head and 30 body records",
       {{"HEAD.HED", MakeHeader(long_name, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
        {"BODY.HED", MakeHeader("b", thirty)},
        {"HEAD.BMP", "i"},
        {"HDGRP_00.BMP", Bmp(2, 2, 'a')},
        {"HDMSKA00.BMP", "A"},
        {"HDMSKB00.BMP", "B"},
        {"BDGRP_00.BMP", "0"},
        {"BDMSK_00.BMP", "1"},
        {"BDGRP_01.BMP", "2"},
        {"BDMSK_01.BMP", "3"},
        {"BDGRP_02.BMP", "4"},
        {"BDMSK_02.BMP", "5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
    ASSERT_EQ(RunRiverIn(dir.path(), {"2", "HEAD"}).status, 0);
    const Bytes built = dir.Read("HEAD.AVB");
    const RunResult info = RunAvbinfoIn(dir.path(), {"HEAD.AVB"});
    EXPECT_EQ(info.status, 0) << info.out;
    const RoundTrip trip = ExtractAndBuild(dir, "HEAD.AVB");
    ASSERT_EQ(trip.extract.status, 0) << trip.extract.out << trip.extract.err;
    EXPECT_EQ(trip.build.status, 0) << trip.build.out;
    EXPECT_TRUE(trip.rebuilt == built) << "the rebuilt AVB differs";
  }
}

// A picture replaced by one of another size: the build lays the file out anew around it, and
// avbinfo finds the result sound with the new bitmap at its place.
TEST(Extract, AReplacedBitmapOfAnotherSizeRebuildsToASoundFile) {
  TempDir dir;
  ConvertSamples(dir, true);
  ASSERT_EQ(RunAvbinfoIn(dir.path(), {"--extract", "side", "HEAD.avb"}).status, 0);
  const Bytes picture = ColourBitmap(64, 48, 10, 200, 90);
  dir.Write("side/HDGRP_01.BMP", picture);
  const RunResult build = RunRiverIn(dir.path(), {"2", "side/HEAD"});
  ASSERT_EQ(build.status, 0) << build.out;
  const RunResult info = RunAvbinfoIn(dir.path(), {"side/HEAD.AVB"});
  EXPECT_EQ(info.status, 0) << info.out;
  EXPECT_EQ(ProblemLines(info.out), Lines{});
  EXPECT_NE(info.out.find("  group 1: record 3, xSize x ySize 32 x 24\n    image: "),
            std::string::npos)
      << info.out;

  // Taken apart again, every side file is the one the build was given.
  const RunResult again = RunRiverIn(dir.path(), {"2", "side/HEAD"}, "y");  // a second output
  ASSERT_EQ(again.status, 0);
  dir.MakeDir("second");
  const RunResult extract = RunAvbinfoIn(dir.path(), {"--extract", "second", "side/HEAD.AVB"});
  ASSERT_EQ(extract.status, 0) << extract.out << extract.err;
  EXPECT_EQ(extract.out,
            "13 side files written into second\n"
            "build it again with: river 2 second/HEAD\n");
  for (const char* name : {"HEAD.bmp", "HDGRP_00.BMP", "HDMSKB00.BMP", "HDGRP_01.BMP",
                           "HDMSKA01.BMP", "HDMSKB01.BMP", "BDGRP_01.BMP", "BDMSK_01.BMP"}) {
    EXPECT_EQ(dir.Read(std::string("second/") + name), dir.Read(std::string("side/") + name))
        << name;
  }
  EXPECT_EQ(dir.Read("second/HDGRP_01.BMP"), picture);
}

struct Refusal {
  const char* what;
  std::function<void(const TempDir&)> setUp;  // writes X.avb and whatever else the case needs
  Lines args;
  std::string out;
  std::string err;
  int status;
};

Bytes Sample(bool easy) {
  return ExpectedBuild(SampleHead(), SampleBody(), easy);
}

// Refused extractions: the lines on each output, the status, and the directory as it was.
TEST(Extract, RefusalsListWhyAndWriteNothing) {
  AvbDescription longName = SampleHead().Name(Bytes(3100, 'n'));
  longName.groups[0].records = 29;
  AvbDescription thirtyOne = SampleHead();
  thirtyOne.groups[0].records = 30;
  AvbDescription thirtyOneBody = SampleBody();
  thirtyOneBody.groups[0].records = 30;
  const std::string fileX = "X.avb";
  const Refusal cases[] = {
      {"a single-table AVB",
       [](const TempDir& d) { d.Write("X.avb", MakeAvb(SampleHead()).bytes); },
       {"--extract", "side", "X.avb"},
       "",
       "avbinfo: X.avb: not extracted: a single-table AVB, whose side files river 0 (a head) or "
       "river 1 (a body) writes\n",
       2},
      {"no AVB",
       [](const TempDir& d) { d.Write("X.avb", "short"); },
       {"--extract", "side", "X.avb"},
       "",
       "avbinfo: X.avb: no AVB: 5 bytes are too few to hold an information block\n",
       2},
      {"layout problems",
       [](const TempDir& d) {
         Bytes avb = Sample(false);
         PutU16(avb, HeadXSizePos(5, 0), 3);
         PutU16(avb, HeadXSizePos(5, 1), 3);
         PutU16(avb, HeadXSizePos(5, 2), 3);
         PutU32(avb, BodyFieldPos(5, 4, 2, 0), 1u << 30);
         d.Write("X.avb", avb);
       },
       {"--force", "--extract", "side", "X.avb"},
       "problem: body group 1 image: offset 1073741824 lies outside the file (" +
           N(static_cast<int64_t>(Sample(false).size())) +
           " bytes)\nproblem: head group 0: xSize 3 is not half the image's width 40 (20)\n",
       "avbinfo: X.avb: not extracted: its layout has problems\n",
       1},
      {"31 head records",
       [thirtyOne](const TempDir& d) {
         d.Write("X.avb", ExpectedBuild(thirtyOne, SampleBody(), false));
       },
       {"--force", "--extract", "side", "X.avb"},
       "beyond a build: head table: 31 records, more than the 30 that a build takes\n",
       "avbinfo: X.avb: not extracted: river 2 cannot build it\n",
       1},
      {"31 body records",
       [thirtyOneBody](const TempDir& d) {
         d.Write("X.avb", ExpectedBuild(SampleHead(), thirtyOneBody, false));
       },
       {"--force", "--extract", "side", "X.avb"},
       "beyond a build: body table: 31 records, more than the 30 that a build takes\n",
       "avbinfo: X.avb: not extracted: river 2 cannot build it\n",
       1},
      {"a name too long for a header file",
       [longName](const TempDir& d) {
         d.Write("X.avb", ExpectedBuild(longName, SampleBody(), true));
       },
       {"--extract", "side", "X.avb"},
       "beyond a build: head table: a name string of 3100 bytes and 30 records do not fit the "
       "first 4096 bytes of a header file\n",
       "avbinfo: X.avb: not extracted: river 2 cannot build it\n",
       1},
      {"what a rebuild would not carry over",
       [](const TempDir& d) {
         Bytes avb = Sample(false);
         avb[1] = 7;
         avb[5 + 9 + 9] = 1;
         avb[static_cast<size_t>(HeadFieldPos(5, 1, 0) + 20)] = 1;
         avb[static_cast<size_t>(HeadFieldPos(5, 1, 0) + 42)] = 1;
         avb[static_cast<size_t>(BodyFieldPos(5, 4, 2, 0) + 5)] = 1;
         d.Write("X.avb", avb);
       },
       {"--extract", "side", "X.avb"},
       "not carried over: lead: bytes 81 07 02 00 01 00 01 00, where a build writes 81 00 02 00 "
       "01 00 01 00\n"
       "not carried over: fixed words: bytes 08 00 01 00 02 00 05 00 03 01, where a build "
       "writes 08 00 01 00 02 00 05 00 03 00\n"
       "not carried over: head record 1: bytes 19-22 and 27-42 are not zero, as a build writes "
       "them\n"
       "not carried over: body record 2: bytes 4-7 are not zero, as a build writes them\n",
       "avbinfo: X.avb: not extracted: a rebuild would not be the same file (--force extracts it "
       "anyway)\n",
       1},
      {"side files that would be one",
       [](const TempDir& d) { d.Write("body.avb", Sample(true)); },
       {"--force", "--extract", "side", "body.avb"},
       "",
       "avbinfo: body.avb: not extracted: its side files body.hed and BODY.HED would be one "
       "file; give the AVB another name first\n",
       2},
      // A group bitmap's name beyond the AVB's groups: river 2 refuses it all the same.
      {"a head named like a group bitmap",
       [](const TempDir& d) { d.Write("hdgrp_05.avb", Sample(false)); },
       {"--force", "--extract", "side", "hdgrp_05.avb"},
       "",
       "avbinfo: hdgrp_05.avb: not extracted: its icon hdgrp_05.bmp would be a group bitmap too, "
       "which river 2 refuses; give the AVB another name first\n",
       2},
      {"side files that exist",
       [](const TempDir& d) {
         d.Write("X.avb", Sample(false));
         d.MakeDir("side");
         d.Write("side/x.HED", "old header");
         d.Write("side/HDMSKB01.bmp", "old mask");
         d.Write("side/unrelated", "kept");
       },
       {"--extract", "side", "X.avb"},
       "exists: side/X.hed\nexists: side/HDMSKB01.BMP\n",
       "avbinfo: X.avb: not extracted: files of these names exist (--force replaces them)\n",
       2},
      {"a side file that is the AVB itself",
       [](const TempDir& d) {
         d.MakeDir("side");
         d.Write("side/X.avb", Sample(false));
         ASSERT_EQ(symlink("X.avb", (d / "side/HDGRP_01.BMP").c_str()), 0);
       },
       {"--force", "--extract", "side", "side/X.avb"},
       "",
       "avbinfo: side/X.avb: not extracted: side/HDGRP_01.BMP is the AVB itself\n",
       2},
      {"a side file's name that two entries match",
       [](const TempDir& d) {
         d.Write("X.avb", Sample(false));
         d.MakeDir("side");
         d.Write("side/hdgrp_00.bmp", "one");
         d.Write("side/HDGRP_00.bmp", "another");
       },
       {"--force", "--extract", "side", "X.avb"},
       "",
       "avbinfo: X.avb: not extracted: side/HDGRP_00.BMP is ambiguous: HDGRP_00.bmp and "
       "hdgrp_00.bmp differ only in letter case\n",
       2},
      {"a directory in a side file's place",
       [](const TempDir& d) {
         d.Write("X.avb", Sample(false));
         d.MakeDir("side");
         d.MakeDir("side/BODY.HED");
       },
       {"--force", "--extract", "side", "X.avb"},
       "",
       "avbinfo: X.avb: not extracted: side/BODY.HED is a directory\n",
       2},
      {"a file in the directory's place",
       [](const TempDir& d) {
         d.Write("X.avb", Sample(false));
         d.Write("side", "a file");
       },
       {"--extract", "side", "X.avb"},
       "",
       "avbinfo: X.avb: not extracted: side is no directory\n",
       2},
      // A wrong command line: its line, then the usage text.
      {"--extract with two files",
       [](const TempDir& d) { d.Write("X.avb", Sample(false)); },
       {"--extract", "side", "X.avb", "X.avb"},
       "",
       "avbinfo: --extract takes exactly one FILE\nUsage: ",
       2},
      {"--extract with --html",
       [](const TempDir& d) { d.Write("X.avb", Sample(false)); },
       {"--extract", "side", "--html", "p.html", "X.avb"},
       "",
       "avbinfo: --extract and --html do not go together\nUsage: ",
       2},
      {"--force without --extract",
       [](const TempDir& d) { d.Write("X.avb", Sample(false)); },
       {"--force", "X.avb"},
       "",
       "avbinfo: --force goes only with --extract\nUsage: ",
       2},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.setUp(dir);
    const FileMap before = dir.Files();
    const RunResult run = RunAvbinfoIn(dir.path(), c.args);
    EXPECT_EQ(run.out, c.out);
    const std::string usage = "\nUsage: ";
    if (c.err.size() > usage.size() && c.err.substr(c.err.size() - usage.size()) == usage) {
      EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    } else {
      EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(dir.Files(), before);
  }
}

// An extraction writes side files into a folder as a river run does, so it takes the same lock:
// beside an easy mode that waits at its question it waits too, with river's line, and writes its
// side files once the run has built and cleaned up, instead of giving the run a mixed avatar
// whose side files it then deletes.
TEST(Extract, WaitsForARiverRunInTheSameFolder) {
  const Bytes other = Sample(false);
  TempDir alone;
  alone.Write("other.avb", other);
  const Lines extract{"--extract", ".", "--force", "other.avb"};
  const RunResult expected = RunAvbinfoIn(alone.path(), extract);
  ASSERT_EQ(expected.status, 0) << expected.err;

  TempDir dir;
  dir.Write("head.avb", MakeAvb(SampleHead()).bytes);
  dir.Write("body.avb", MakeAvb(SampleBody()).bytes);
  dir.Write("other.avb", other);
  ChildOptions riverOptions{dir.path(), RiverCommand()};
  riverOptions.command.insert(riverOptions.command.end(), {"5", "head", "body"});
  ChildProcess river(riverOptions);
  ASSERT_TRUE(river.WaitForOutput("Over write ?(Y/N)", kHangMs)) << river.output();
  ChildProcess avbinfo(AvbinfoIn(dir.path(), extract));
  avbinfo.CloseInput();
  const std::string waiting = "Waiting for another river run in . ...\n";
  ASSERT_TRUE(avbinfo.WaitForOutput(waiting, kHangMs)) << avbinfo.output();
  ASSERT_TRUE(river.Send("y"));
  const RunResult run = river.Wait(kHangMs);
  EXPECT_EQ(run.status, 0) << run.out;
  const RunResult extracted = avbinfo.Wait(kHangMs);
  EXPECT_EQ(extracted.out, waiting + expected.out);
  EXPECT_EQ(extracted.err, "");
  EXPECT_EQ(extracted.status, 0);
  FileMap files = alone.Files();
  files["head.avb"] = ExpectedBuild(SampleHead(), SampleBody(), true);
  files["body.avb"] = MakeAvb(SampleBody()).bytes;
  EXPECT_TRUE(dir.Files() == files) << "not the converted head beside the extracted side files";
}

// A folder of two characters is a folder, not a drive: the side files go into it. On POSIX so
// is one whose second character is ":", which names a drive only on Windows.
TEST(Extract, IntoAFolderOfTwoCharacters) {
  for (const std::string folder : {"d1", "x:", "ab:"}) {
    SCOPED_TRACE(folder);
    TempDir dir;
    const Bytes avb = Sample(false);
    dir.Write("HEAD.avb", avb);
    const RunResult run = RunAvbinfoIn(dir.path(), {"--extract", folder, "HEAD.avb"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "13 side files written into " + folder + "\nbuild it again with: river 2 " +
                           folder + "/HEAD\n");
    EXPECT_EQ(run.err, "");
    const FileMap files = dir.Files();
    Lines names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    Lines expected{"HEAD.avb", folder + "/"};
    for (const char* name :
         {"BDGRP_00.BMP", "BDGRP_01.BMP", "BDMSK_00.BMP", "BDMSK_01.BMP", "BODY.HED",
          "HDGRP_00.BMP", "HDGRP_01.BMP", "HDMSKA00.BMP", "HDMSKA01.BMP", "HDMSKB00.BMP",
          "HDMSKB01.BMP", "HEAD.bmp", "HEAD.hed"}) {
      expected.push_back(folder + "/" + name);
    }
    EXPECT_EQ(names, expected);
    const RunResult build = RunRiverIn(dir.path(), {"2", folder + "/HEAD"});
    ASSERT_EQ(build.status, 0) << build.out;
    EXPECT_TRUE(dir.Read(folder + "/HEAD.AVB") == avb) << "the rebuild is not the file extracted";
  }
}

// BODY.HED keeps the name while the body's 30 records follow it within the first 4096 bytes,
// and leaves it out from one byte beyond; the rebuild is the same file either way.
TEST(Extract, TheBodyHeaderKeepsTheNameUpToTheFirst4096Bytes) {
  AvbDescription body = SampleBody();
  body.groups[0].records = 29;  // 30 body records: the name and 27 + 30 * 35 bytes
  for (const size_t length : {size_t{3019}, size_t{3020}}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const Bytes name(length, 'n');
    const Bytes avb = ExpectedBuild(SampleHead().Name(name), body, false);
    dir.Write("HEAD.avb", avb);
    const RoundTrip trip = ExtractAndBuild(dir);
    ASSERT_EQ(trip.extract.status, 0) << trip.extract.err;
    const Bytes header = dir.Read("side/BODY.HED");
    const Bytes kept = length + 27 + 30 * 35 <= 4096 ? name : Bytes();
    EXPECT_EQ(header.size(), kept.size() + 27 + 30 * 35);
    EXPECT_TRUE(header.substr(8, kept.size() + 1) == kept + '\0') << "the name string";
    EXPECT_EQ(dir.Read("side/HEAD.hed").substr(8, length), name);
    EXPECT_TRUE(trip.rebuilt == avb) << "the rebuild is not the file extracted";
  }
}

// With --force, what a build would not carry over is still listed, and the rebuild is the file
// as a build writes it; side files that exist are replaced, under the names they have.
// Where a folder or a page path belongs, an option or an empty path is refused with the usage
// text: no folder named like the option, no run that writes nothing and says nothing.
TEST(Extract, AnOptionOrAnEmptyPathIsNoFolderOrPage) {
  const struct {
    Lines args;
    std::string first;  // the first line of the error output; the usage text follows
  } cases[] = {
      {{"--extract", "--force", "HEAD.avb"},
       "--extract needs the directory of the side files, not the option --force (write "
       "./--force for one of that name)"},
      {{"--extract", "-d", "--force", "HEAD.avb"},
       "--extract needs the directory of the side files, not the option -d (write ./-d for one "
       "of that name)"},
      {{"--extract", "", "HEAD.avb"},
       "--extract needs the directory of the side files, not an empty one"},
      {{"--html", "", "HEAD.avb"}, "--html needs the path of the page, not an empty one"},
      {{"HEAD.avb", "--html", "--extract", "side"},
       "--html needs the path of the page, not the option --extract (write ./--extract for one "
       "of that name)"},
  };
  TempDir dir;
  ConvertSamples(dir, true);
  const FileMap before = dir.Files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const RunResult run = RunAvbinfoIn(dir.path(), c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("avbinfo: " + c.first + "\nUsage: avbinfo FILE...\n", 0), 0u)
        << run.err;
    EXPECT_TRUE(dir.Files() == before) << "a file changed or appeared";
  }
  // A folder of such a name is reached by a path that is no option.
  const RunResult named = RunAvbinfoIn(dir.path(), {"--extract", "./--force", "HEAD.avb"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(dir.Has("--force/HEAD.hed"));
}

TEST(Extract, ForceExtractsAllTheSame) {
  TempDir dir;
  const Bytes sound = Sample(false);
  Bytes avb = sound;
  avb[static_cast<size_t>(BodyFieldPos(5, 4, 0, 0) + 30)] = 9;
  dir.Write("HEAD.avb", avb);
  dir.MakeDir("side");
  dir.Write("side/head.HED", "old header");
  dir.Write("side/HDMSKB01.bmp", "old mask");
  const RoundTrip trip = ExtractAndBuild(dir, "HEAD.avb", {"--force"});
  ASSERT_EQ(trip.extract.status, 0) << trip.extract.err;
  EXPECT_EQ(trip.extract.out,
            "not carried over: body record 0: bytes 19-34 are not zero, as a build writes them\n" +
                Written(2, 2));
  EXPECT_EQ(trip.extract.err, "");
  EXPECT_TRUE(trip.rebuilt == sound) << "the rebuild is not the file as a build writes it";
  EXPECT_FALSE(dir.Has("side/HEAD.hed"));
  EXPECT_EQ(dir.Read("side/head.HED").substr(8, 6), Bytes("Smile\0", 6));
  EXPECT_EQ(dir.Read("side/HDMSKB01.bmp"), SampleHead().groups[1].mask);
  EXPECT_FALSE(dir.Has("side/HDMSKB01.BMP"));
}

// A write that fails part of the way (here at a file size limit) leaves the side files written
// before it complete, the one it was writing not at all, and no temporary file.
TEST(Extract, AFailedWriteLeavesNoHalfWrittenFile) {
  TempDir dir;
  AvbDescription head = SampleHead();
  head.groups[1].image = ColourBitmap(100, 100, 1, 2, 3);  // 30,054 bytes, beyond the limit
  const Bytes avb = ExpectedBuild(head, SampleBody(), false);
  dir.Write("HEAD.avb", avb);
  const RunResult run = RunAvbinfoIn(dir.path(), {"--extract", "side", "HEAD.avb"}, 20000);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "avbinfo: cannot copy " + N(GetU32(avb, HeadFieldPos(5, 3, 0))) + ".." +
                         N(GetU32(avb, HeadFieldPos(5, 3, 1))) +
                         " of the AVB into side/HDGRP_01.BMP\n"
                         "avbinfo: the 6 side files before it are in place\n");
  // Written in order: the header files, the icon, group 0's three bitmaps, then group 1's image.
  const FileMap files = dir.Files();
  Lines names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  EXPECT_EQ(names,
            (Lines{"HEAD.avb", "side/", "side/BODY.HED", "side/HDGRP_00.BMP", "side/HDMSKA00.BMP",
                   "side/HDMSKB00.BMP", "side/HEAD.bmp", "side/HEAD.hed"}));
  EXPECT_EQ(files.at("side/HEAD.bmp"), head.icon);
  EXPECT_EQ(files.at("side/HDGRP_00.BMP"), head.groups[0].image);
  EXPECT_EQ(files.at("side/HDMSKB00.BMP"), head.groups[0].mask);
}

}  // namespace
}  // namespace river::test

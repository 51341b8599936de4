// Easy mode: split head, split body, build, and the side files gone only after success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

// Two groups, so a split writes files numbered 00 and 01. SideFileNames() lists just those two
// numbers and must change if a group is added here or in Body().
AvbDescription Head() {
  return AvbDescription()
      .Name("Smile")
      .Icon(MakeBitmap(16, 16, 120, 'c'))
      .Group(MakeBitmap(64, 64, 5000, 'h'), MakeBitmap(64, 64, 700, 'm'), 3)
      .Group(MakeBitmap(63, -63, 300, 'H'), MakeBitmap(63, 63, 100, 'M'));
}

// The icon here is plain filler: a body split writes no icon file, which is why SideFileNames()
// has a HEAD.bmp but no bitmap named after the body.
AvbDescription Body() {
  return AvbDescription()
      .Name("Figure")
      .Icon("skipped stretch")
      .Group(MakeBitmap(32, 80, 900, 'b'), MakeBitmap(32, 80, 90, 'k'), 2)
      .Group(MakeBitmap(32, 80, 900, 'B'), MakeBitmap(32, 80, 90, 'K'));
}

// Names of the files that splits of Head() and Body() leave, with a directory prefix each.
std::set<std::string> SideFileNames(const std::string& headDir, const std::string& bodyDir) {
  // The body's header file is BODY.HED whatever the base name. Letter case counts, because the
  // tests compare these names exactly.
  std::set<std::string> names{headDir + "HEAD.hed", headDir + "HEAD.bmp", bodyDir + "BODY.HED"};
  for (const char* g : {"00", "01"}) {
    // A head group gives three files and a body group two, so the set holds 3 + 2 * (3 + 2) = 13
    // names. With headDir "av/", the first group's mask A becomes "av/HDMSKA00.BMP".
    for (const char* head : {"HDGRP_", "HDMSKA", "HDMSKB"})
      names.insert(headDir + head + g + ".BMP");
    for (const char* body : {"BDGRP_", "BDMSK_"}) names.insert(bodyDir + body + g + ".BMP");
  }
  return names;
}

// Drops the contents, for a test that cares which files are there but not what every one of them
// holds.
std::set<std::string> Names(const Files& files) {
  std::set<std::string> names;
  for (const auto& entry : files) names.insert(entry.first);
  return names;
}

TEST(EasyMode, ConvertsTheHeadAvbInPlaceAndCleansUp) {
  TempDir dir;
  dir.MakeDir("av");
  const Avb head = MakeAvb(Head());
  const Avb body = MakeAvb(Body());
  dir.Write("av/HEAD.avb", head.bytes);
  dir.Write("av/BODY.avb", body.bytes);
  // One name is typed with a slash and the other with a backslash; both must lead into av. The "y"
  // answers the overwrite question that comes after the two splits.
  const RunResult run = RunRiverIn(dir.path(), {"5", "av/HEAD", "av\\BODY"}, "y");
  EXPECT_EQ(run.out, SplitLines(Head(), true) + SplitLines(Body(), false) +
                         "File av/HEAD.AVB has already existed. Over write ?(Y/N)\n"
                         "Build avb : 0\nCompleted.\n");
  EXPECT_EQ(run.status, 0);
  // The whole folder is compared, so a side file or temporary file left behind fails the test. The
  // question says HEAD.AVB, yet the result must stand under the existing spelling HEAD.avb, with
  // no second file beside it.
  EXPECT_EQ(dir.Files(), (Files{{"av/", ""},
                                {"av/HEAD.avb", ExpectedBuild(Head(), Body(), true)},
                                {"av/BODY.avb", body.bytes}}));
}

TEST(EasyMode, RefusedOverwriteKeepsTheHeadAvbAndTheSideFiles) {
  TempDir dir;
  const Avb head = MakeAvb(Head());
  dir.Write("HEAD.avb", head.bytes);
  dir.Write("BODY.avb", MakeAvb(Body()).bytes);
  const RunResult run = RunRiverIn(dir.path(), {"5", "HEAD", "BODY"}, "n");
  EXPECT_EQ(run.status, 255);
  // The 21 characters are the sentence with its two line ends. The leading one ties it to the
  // start of a line, so the ending "Error occurred. Program terminated." of a failed run would not
  // match.
  EXPECT_EQ(run.out.substr(run.out.size() - 21), "\nProgram terminated.\n");
  EXPECT_EQ(run.out.find("Build avb"), std::string::npos);
  const Files files = dir.Files();
  EXPECT_EQ(files.at("HEAD.avb"), head.bytes);
  // Both splits were done before the question, so all 13 side files stay beside the two AVBs, and
  // no temporary file does.
  std::set<std::string> expected = SideFileNames("", "");
  expected.insert({"HEAD.avb", "BODY.avb"});
  EXPECT_EQ(Names(files), expected);
}

// The build looks for every side file beside the head, so a body in another folder would be
// built from whatever lay there (here the stale side files of an earlier body), and its own side
// files left behind. Easy mode compares the folders themselves, not their spelling, and refuses
// two before the first split.
TEST(EasyMode, BodyInAnotherFolderIsRefusedBeforeTheFirstSplit) {
  const Bytes head = MakeAvb(Head()).bytes;
  const Bytes body = MakeAvb(Body()).bytes;
  // One group is enough: its header, image and mask form a complete set of body side files in a/,
  // which a build there could take without an error.
  const AvbDescription staleBody =
      AvbDescription().Name("Old").Group(MakeBitmap(8, 8, 40, 'o'), MakeBitmap(8, 8, 30, 'p'));
  const Avb stale = MakeAvb(staleBody);
  const Files apart{{"a/", ""},
                    {"b/", ""},
                    {"a/HEAD.avb", head},
                    {"b/BODY.avb", body},
                    {"a/BODY.HED", stale.InfoBlock()},
                    {"a/BDGRP_00.BMP", staleBody.groups[0].image},
                    {"a/BDMSK_00.BMP", staleBody.groups[0].mask}};
  const Files below{{"sub/", ""}, {"HEAD.avb", head}, {"sub/BODY.avb", body}};
  // Here out is just the start of the message, with both names as typed, backslash included; the
  // ending shared by the cases is added at the comparison.
  const struct {
    Files before;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {apart, {"5", "a/HEAD", "b/BODY"}, "Error : a/HEAD and b/BODY are not in one folder"},
      {below, {"5", "HEAD", "sub\\BODY"}, "Error : HEAD and sub\\BODY are not in one folder"},
      {below,
       {"5", "sub/../HEAD", "sub/BODY"},
       "Error : sub/../HEAD and sub/BODY are not in one folder"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.WriteAll(c.before);
    const RunResult run = RunRiverIn(dir.path(), c.args, "y");
    EXPECT_EQ(run.out, c.out +
                           ": easy mode builds from side files beside the head.\n"
                           "Error occurred. Program terminated.\n");
    EXPECT_EQ(run.status, 255);
    // Equal to the state before the run, stale files included, so not even the head was split.
    EXPECT_EQ(dir.Files(), c.before);
  }
}

// One folder under two spellings, or through a link, is one folder.
TEST(EasyMode, OneFolderByAnyPathIsOneFolder) {
  const struct {
    const char* head;
    const char* body;
  } cases[] = {{"av/HEAD", "av/../av/BODY"}, {"av/HEAD", "link/BODY"}, {"av/./HEAD", "av//BODY"}};
  for (const auto& c : cases) {
    TempDir dir;
    dir.MakeDir("av");
    // The link's target is relative to the folder that holds the link, so "link" leads to av
    // inside this temporary folder.
    ASSERT_EQ(symlink("av", (dir / "link").c_str()), 0);
    dir.Write("av/HEAD.avb", MakeAvb(Head()).bytes);
    dir.Write("av/BODY.avb", MakeAvb(Body()).bytes);
    const RunResult run = RunRiverIn(dir.path(), {"5", c.head, c.body}, "y");
    EXPECT_EQ(run.status, 0) << c.body << ": " << run.out;
    // The right AVB can come out only if the build found the body's side files beside the head's.
    EXPECT_EQ(dir.Read("av/HEAD.avb"), ExpectedBuild(Head(), Body(), true)) << c.body;
  }
}

// A head AVB holds its icon, a bitmap, between its information block and its first image; a body
// AVB holds nothing there, or bytes that are no bitmap. Given the other way round, easy mode would
// split the head as a body, dropping its icon, and replace the body AVB with an avatar without
// one: it refuses before the first split instead.
TEST(EasyMode, HeadAndBodyTheOtherWayRoundAreRefusedBeforeTheFirstSplit) {
  const AvbDescription bodies[] = {Body(), Body().Icon("")};
  for (const AvbDescription& body : bodies) {
    TempDir dir;
    const Files before{{"face.avb", MakeAvb(Head()).bytes}, {"figure.avb", MakeAvb(body).bytes}};
    dir.WriteAll(before);
    const RunResult run = RunRiverIn(dir.path(), {"5", "figure", "face"}, "y");
    EXPECT_EQ(run.out,
              "Error : figure has no icon and face has one: give the head first.\n"
              "Error occurred. Program terminated.\n");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(dir.Files(), before);
  }
}

// Either sign alone is no reason to refuse: a head without an icon, or a body with a bitmap
// before its first image, still converts.
TEST(EasyMode, AHeadWithoutAnIconOrABodyWithABitmapBeforeItsImagesConverts) {
  const struct {
    AvbDescription head;
    AvbDescription body;
  } cases[] = {
      {Head().Icon(""), Body()},
      {Head().Icon("no bitmap"), Body().Icon("")},
      {Head(), Body().Icon(MakeBitmap(8, 8, 60, 's'))},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Bytes body = MakeAvb(c.body).bytes;
    dir.Write("HEAD.avb", MakeAvb(c.head).bytes);
    dir.Write("BODY.avb", body);
    const RunResult run = RunRiverIn(dir.path(), {"5", "HEAD", "BODY"}, "y");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(dir.Files(),
              (Files{{"HEAD.avb", ExpectedBuild(c.head, c.body, true)}, {"BODY.avb", body}}));
  }
}

TEST(EasyMode, AFailedBuildKeepsEverySideFile) {
  TempDir dir;
  const Avb head = MakeAvb(Head());
  dir.Write("HEAD.avb", head.bytes);
  dir.Write("BODY.avb", MakeAvb(Body()).bytes);
  // A directory where the last body mask must be read makes the build fail late.
  dir.MakeDir("BDMSK_01.BMP");
  const RunResult run = RunRiverIn(dir.path(), {"5", "HEAD", "BODY"}, "y");
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.out.find("-2 BDMSK_01.BMP Write Error.\nBody avb splitting : -1\n"),
            std::string::npos);
  std::remove((dir / "BDMSK_01.BMP").c_str());
  // With the split complete, the build itself fails on a missing body mask.
  dir.MakeDir("BDMSK_01.BMP");
  const Files before = dir.Files();
  const RunResult build = RunRiverIn(dir.path(), {"2", "HEAD"}, "y");
  EXPECT_EQ(build.out,
            "File HEAD.AVB has already existed. Over write ?(Y/N)\n"
            "Error : BDMSK_01.BMP is a folder, where a file belongs.\n"
            "Error : File BDMSK_01.BMP can't open.\n");
  EXPECT_EQ(dir.Files(), before);
}

TEST(EasyMode, HeadSplitFailureStopsBeforeTheBody) {
  TempDir dir;
  dir.Write("BODY.avb", "short");
  const RunResult run = RunRiverIn(dir.path(), {"5", "HEAD", "BODY"});
  // BODY.avb is no valid AVB either, but no line mentions it: the run ended before looking at the
  // body.
  EXPECT_EQ(run.out,
            "Can't open HEAD.AVB file.\nHead avb splitting : -1\n"
            "Error occurred. Program terminated.\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(dir.Files(), (Files{{"BODY.avb", "short"}}));
}

TEST(EasyMode, OneBaseNameFailsTheBodyStage) {
  TempDir dir;
  const Avb head = MakeAvb(Head());
  dir.Write("HEAD.avb", head.bytes);
  const RunResult run = RunRiverIn(dir.path(), {"5", "HEAD"});
  // The head stage runs in full before the absent second name is noticed, and that name is printed
  // as (null).
  EXPECT_EQ(run.out, SplitLines(Head(), true) +
                         "Can't open (null).AVB file.\nBody avb splitting : -1\n"
                         "Error occurred. Program terminated.\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_FALSE(dir.Has("BODY.HED"));
  // The mask B of the last group is there, so the head's side files outlive the failed body stage.
  EXPECT_TRUE(dir.Has("HDMSKB01.BMP"));
}

}  // namespace
}  // namespace river::test

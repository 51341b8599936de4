// Names that could make two files one. A name that matches several entries of its directory
// ignoring case, and none exactly, is never opened, replaced or deleted: the run says so and
// fails as it would if that file could not be opened or created. A head base name whose header
// file would be the body's too is refused before anything is written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

const char kFinalFailure[] = "Error occurred. Program terminated.\n";

AvbDescription HeadDescription() {
  return AvbDescription()
      .Name("Face")
      .Icon(MakeBitmap(16, 16, 90, 'c'))
      .Group(MakeBitmap(40, 30, 300, 'h'), MakeBitmap(40, 30, 80, 'm'), 2);
}

AvbDescription BodyDescription() {
  return AvbDescription().Name("Figure").Group(MakeBitmap(20, 50, 200, 'b'),
                                               MakeBitmap(20, 50, 60, 'k'));
}

// The side files that a split of `d` writes under the base name `base` (in the current
// directory), as MakeAvb lays the AVB out.
Files SplitFiles(const AvbDescription& d, bool head, const std::string& base) {
  const Avb avb = MakeAvb(d);
  Files files;
  files[head ? base + ".hed" : "BODY.HED"] = avb.InfoBlock();
  if (head) files[base + ".bmp"] = d.icon;
  for (size_t g = 0; g < d.groups.size(); ++g) {
    const std::string n = GroupNumber(g);
    if (head) {
      files["HDGRP_" + n + ".BMP"] = d.groups[g].image;
      files["HDMSKA" + n + ".BMP"] = d.groups[g].image;
      files["HDMSKB" + n + ".BMP"] = d.groups[g].mask;
    } else {
      files["BDGRP_" + n + ".BMP"] = d.groups[g].image;
      files["BDMSK_" + n + ".BMP"] = d.groups[g].mask;
    }
  }
  return files;
}

// Everything a build on the base name "head" reads.
Files BuildInputs() {
  Files files = SplitFiles(HeadDescription(), true, "head");
  for (const auto& entry : SplitFiles(BodyDescription(), false, "")) files.insert(entry);
  return files;
}

Files With(Files files, const Files& more) {
  for (const auto& [name, bytes] : more) files[name] = bytes;
  return files;
}

Files Without(Files files, const std::vector<std::string>& names) {
  for (const auto& name : names) files.erase(name);
  return files;
}

std::string Ambiguous(const std::string& name, const std::string& first,
                      const std::string& second) {
  return "Error : " + name + " is ambiguous: " + first + " and " + second +
         " differ only in letter case.\n";
}

struct NameCase {
  const char* what;
  Files before;
  std::vector<std::string> args;
  std::string out;
  Files after;  // every file the run must leave, with its content
};

TEST(AmbiguousNames, AreNeverUsed) {
  if (WindowsBinary()) {
    GTEST_SKIP() << "Windows matches names without regard to case: no two can differ only in it";
  }
  const Bytes head = MakeAvb(HeadDescription()).bytes;
  const Bytes body = MakeAvb(BodyDescription()).bytes;
  const Bytes unrelated = "an unrelated file";
  const Files inputs = BuildInputs();
  const Files headSplit = SplitFiles(HeadDescription(), true, "head");
  const Files bodySplit = SplitFiles(BodyDescription(), false, "");
  const std::string question = "File head.AVB has already existed. Over write ?(Y/N)\n";

  const Files splitAvb{{"head.avb", head}, {"Head.avb", unrelated}};
  const Files easyBody{{"head.avb", head}, {"BODY.avb", body}, {"Body.avb", unrelated}};
  const Files splitHeader{{"head.avb", head}, {"HEAD.hed", unrelated}, {"Head.hed", "stale"}};
  const Files splitMask{{"BODY.avb", body}, {"bdmsk_00.bmp", unrelated}, {"Bdmsk_00.bmp", "x"}};
  const Files buildHeader = With(inputs, {{"head.avb", head}, {"HEAD.HED", "stale header"}});
  const Files buildBitmap = With(Without(inputs, {"HDGRP_00.BMP"}),
                                 {{"hdgrp_00.bmp", unrelated}, {"Hdgrp_00.bmp", "stale"}});
  const Files buildOutput = With(inputs, {{"head.avb", "old avatar"}, {"HEAD.AVB", unrelated}});
  const Files easyOutput{{"head.avb", head}, {"HEAD.AVB", unrelated}, {"body.avb", body}};

  const NameCase cases[] = {
      {"the AVB of a split",
       splitAvb,
       {"0", "HEAD"},
       Ambiguous("HEAD.avb", "Head.avb", "head.avb") + "Can't open HEAD.AVB file.\n" +
           kFinalFailure,
       splitAvb},
      {"the body AVB of easy mode",
       easyBody,
       {"5", "head", "body"},
       SplitLines(HeadDescription(), true) + Ambiguous("body.avb", "BODY.avb", "Body.avb") +
           "Can't open body.AVB file.\nBody avb splitting : -1\n" + kFinalFailure,
       With(easyBody, headSplit)},
      {"the header file of a split",
       splitHeader,
       {"3", "head"},
       "Type : 9\nInformation block : " + std::to_string(MakeAvb(HeadDescription()).infoBlockSize) +
           " bytes.\n" + Ambiguous("head.hed", "HEAD.hed", "Head.hed") +
           "file head.hed write error.\n" + kFinalFailure,
       splitHeader},
      {"a group file of a split",
       splitMask,
       {"1", "BODY"},
       SplitLines(BodyDescription(), false) +
           Ambiguous("BDMSK_00.BMP", "Bdmsk_00.bmp", "bdmsk_00.bmp") +
           "-2 BDMSK_00.BMP Write Error.\n" + kFinalFailure,
       With(splitMask, Without(bodySplit, {"BDMSK_00.BMP"}))},
      // A stale HEAD.HED beside the fresh head.hed: neither is taken for head.HED.
      {"a header file of a build",
       buildHeader,
       {"2", "head"},
       question + Ambiguous("head.HED", "HEAD.HED", "head.hed") + kFinalFailure,
       buildHeader},
      {"a bitmap of a build",
       buildBitmap,
       {"2", "head"},
       Ambiguous("HDGRP_00.BMP", "Hdgrp_00.bmp", "hdgrp_00.bmp") +
           "Error : File HDGRP_00.BMP can't open.\n",
       buildBitmap},
      // The output is neither asked about nor replaced.
      {"the output of a build",
       buildOutput,
       {"2", "head"},
       Ambiguous("head.AVB", "HEAD.AVB", "head.avb") + kFinalFailure,
       buildOutput},
      {"the output of easy mode",
       easyOutput,
       {"5", "head", "body"},
       SplitLines(HeadDescription(), true) + SplitLines(BodyDescription(), false) +
           Ambiguous("head.AVB", "HEAD.AVB", "head.avb") + "Build avb : -1\n" + kFinalFailure,
       With(With(easyOutput, headSplit), bodySplit)},
  };
  for (const NameCase& c : cases) {
    TempDir dir;
    for (const auto& [name, bytes] : c.before) dir.Write(name, bytes);
    const RunResult run = RunRiverIn(dir.path(), c.args, "y");
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.status, 255) << c.what;
    EXPECT_EQ(dir.Files(), c.after) << c.what;
  }
}

// The exact name is always taken, however many other spellings there are.
TEST(AmbiguousNames, TheExactNameIsNoneOfThem) {
  if (WindowsBinary()) {
    GTEST_SKIP() << "Windows matches names without regard to case: no two can differ only in it";
  }
  TempDir dir;
  const Bytes head = MakeAvb(HeadDescription()).bytes;
  dir.Write("head.avb", head);
  dir.Write("HEAD.avb", "unrelated");
  dir.Write("Head.avb", "unrelated too");
  const RunResult run = RunRiverIn(dir.path(), {"3", "head"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(dir.Files(), (Files{{"head.avb", head},
                                {"HEAD.avb", "unrelated"},
                                {"Head.avb", "unrelated too"},
                                {"head.hed", MakeAvb(HeadDescription()).InfoBlock()}}));
}

TEST(HeadNamedBody, IsRefusedBeforeAnythingIsWritten) {
  const Bytes head = MakeAvb(HeadDescription()).bytes;
  const Bytes body = MakeAvb(BodyDescription()).bytes;
  const Files build = With(BuildInputs(), {{"BODY.AVB", "old avatar"}});
  const Files subBuild{{"sub/", ""}, {"sub/body.hed", "header"}, {"sub/body.AVB", "old"}};
  const Files easy{{"BODY.avb", head}, {"figure.avb", body}};
  const Files easyApart{{"sub/", ""}, {"Body.avb", head}, {"sub/body.avb", body}};
  const NameCase cases[] = {
      {"mode 2",
       build,
       {"2", "BODY"},
       "Error : BODY.HED would be both the head's and the body's"
       " header file.\n" +
           std::string(kFinalFailure),
       build},
      {"mode 2 in a directory, in lower case",
       subBuild,
       {"2", "sub/body"},
       "Error : sub/body.HED would be both the head's and the body's header file.\n" +
           std::string(kFinalFailure),
       subBuild},
      {"easy mode",
       easy,
       {"5", "BODY", "figure"},
       "Error : BODY.HED would be both the head's and the body's header file.\n" +
           std::string(kFinalFailure),
       easy},
      // The build would look for the body's header file beside the head's, so the body's own
      // directory does not matter.
      {"easy mode, the body elsewhere",
       easyApart,
       {"5", "Body", "sub/body"},
       "Error : Body.HED would be both the head's and the body's header file.\n" +
           std::string(kFinalFailure),
       easyApart},
  };
  for (const NameCase& c : cases) {
    TempDir dir;
    dir.WriteAll(c.before);
    const RunResult run = RunRiverIn(dir.path(), c.args, "y");
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.status, 255) << c.what;
    EXPECT_EQ(dir.Files(), c.after) << c.what;
  }
}

std::string IconIsGroup(const std::string& icon) {
  return "Error : " + icon + " would be both the icon and a group bitmap.\n" + kFinalFailure;
}

// A head whose base name is that of a group bitmap would have that bitmap for its icon file:
// a split would write one over the other, and a build take a group's picture for the icon.
// Modes 0, 2 and 5 refuse it before anything is asked or written.
TEST(HeadNamedLikeAGroupBitmap, IsRefusedBeforeAnythingIsWritten) {
  const Bytes head = MakeAvb(HeadDescription()).bytes;
  const Bytes body = MakeAvb(BodyDescription()).bytes;
  const Files split{{"HDGRP_00.avb", head}};
  const Files subSplit{{"av/", ""}, {"av/hdmska00.avb", head}};
  const Files build = With(BuildInputs(), {{"HDMSKB00.hed", MakeAvb(HeadDescription()).InfoBlock()},
                                           {"HDMSKB00.bmp", HeadDescription().icon},
                                           {"HDMSKB00.AVB", "old avatar"}});
  const Files easy{{"BDGRP_00.avb", head}, {"body.avb", body}};
  const Files easyMask{{"av/", ""}, {"av/bdmsk_02.avb", head}, {"av/body.avb", body}};
  // Group numbers past those of the AVB count too: a later edit could add such a group.
  const Files easyHigh{{"HdGrP_100.avb", head}, {"body.avb", body}};
  const NameCase cases[] = {
      {"mode 0", split, {"0", "HDGRP_00"}, IconIsGroup("HDGRP_00.bmp"), split},
      {"mode 0 in a directory, in lower case",
       subSplit,
       {"0", "av/hdmska00"},
       IconIsGroup("av/hdmska00.bmp"),
       subSplit},
      {"mode 2", build, {"2", "HDMSKB00"}, IconIsGroup("HDMSKB00.BMP"), build},
      {"easy mode", easy, {"5", "BDGRP_00", "body"}, IconIsGroup("BDGRP_00.BMP"), easy},
      {"easy mode in a directory",
       easyMask,
       {"5", "av\\bdmsk_02", "av/body"},
       IconIsGroup("av\\bdmsk_02.BMP"),
       easyMask},
      {"easy mode, three digits",
       easyHigh,
       {"5", "HdGrP_100", "body"},
       IconIsGroup("HdGrP_100.BMP"),
       easyHigh},
  };
  for (const NameCase& c : cases) {
    TempDir dir;
    dir.WriteAll(c.before);
    const RunResult run = RunRiverIn(dir.path(), c.args, "y");
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.status, 255) << c.what;
    EXPECT_EQ(dir.Files(), c.after) << c.what;
  }
}

// The names around those of group bitmaps, and the modes that write no icon, work as ever.
TEST(HeadNamedLikeAGroupBitmap, OtherNamesAndModesAreNotRefused) {
  const AvbDescription head = HeadDescription();
  const AvbDescription body = BodyDescription();
  const struct {
    const char* mode;
    const char* base;
    bool isHead;
    Files after;
  } cases[] = {
      {"0", "HDGRP_0", true, SplitFiles(head, true, "HDGRP_0")},      // one digit only
      {"0", "HDGRP_00x", true, SplitFiles(head, true, "HDGRP_00x")},  // more after the digits
      {"3", "HDGRP_00", true, {{"HDGRP_00.hed", MakeAvb(head).InfoBlock()}}},  // no icon
      {"1", "BDGRP_00", false, SplitFiles(body, false, "")},                   // a body has none
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Bytes avb = MakeAvb(c.isHead ? head : body).bytes;
    dir.Write(std::string(c.base) + ".avb", avb);
    const RunResult run = RunRiverIn(dir.path(), {c.mode, c.base});
    EXPECT_EQ(run.status, 0) << c.base << ": " << run.out;
    EXPECT_EQ(dir.Files(), With(c.after, {{std::string(c.base) + ".avb", avb}})) << c.base;
  }
}

}  // namespace
}  // namespace river::test

// The command line: argument count, usage text, unknown modes and the number rule at work.
#include <gtest/gtest.h>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

// Compared whole with the program's output, so the leading blank line and every space count.
const char kUsage[] =
    "\n"
    "Usage : river {0|1|2|3|4} <avb file(non ext.)>\n"
    "  or  : river 5 <avb of head(non ext)> <avb of body(non ext)>\n"
    "0 : separate header & bmps (for HEAD)\n"
    "1 : separate header & bmps (for BODY)\n"
    "2 : build avb\n"
    "3 : only separate header (for HEAD)\n"
    "4 : only separate header (for BODY)\n"
    "5 : (Easy mode for v0.0.60 Editor & Border Setting Off)\n";

TEST(Usage, WrongArgumentCountPrintsTheUsageText) {
  // The program name is not counted: these are 0, 1, 4 and 5 arguments. A valid mode such as "3"
  // without a file name still gets the usage text.
  const std::vector<std::vector<std::string>> argumentLists = {
      {}, {"3"}, {"3", "HEAD", "BODY", "MORE"}, {"5", "A", "B", "C", "D"}};
  for (const auto& args : argumentLists) {
    TempDir dir;
    dir.Write("HEAD.avb", MakeAvb(AvbDescription()).bytes);
    const RunResult run = RunRiverIn(dir.path(), args);
    EXPECT_EQ(run.out, kUsage) << args.size();
    // Printing the usage text ends with status 0, whereas an unknown mode ends with 255.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.Files().size(), 1u);
  }
}

TEST(Usage, ModeOutsideZeroToFiveRunsNothing) {
  // "7x" is read as 7 yet reported as typed. 65535 is still out of range, while 65536 wraps round
  // to mode 0 in the next test.
  for (const char* mode : {"-1", "6", "65535", "7x"}) {
    TempDir dir;
    const Avb avb = MakeAvb(AvbDescription().Group("img", "msk"));
    dir.Write("HEAD.avb", avb.bytes);
    const RunResult run = RunRiverIn(dir.path(), {mode, "HEAD"});
    EXPECT_EQ(run.out,
              std::string("Unknown mode ") + mode + ".\nError occurred. Program terminated.\n");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(dir.Files(), (std::map<std::string, Bytes>{{"HEAD.avb", avb.bytes}}));
  }
}

TEST(Usage, TheNumberRuleSelectsTheMode) {
  const Avb avb = MakeAvb(AvbDescription().Group("img", "msk"));
  const struct {
    const char* mode;
    // True where the text selects mode 0, false for mode 3. Leading spaces and a sign are
    // accepted, and reading stops at the first other character: " +3" and "3abc" give 3. Without
    // digits the result is 0, and 65536 becomes 0 modulo 65536.
    bool fullSplit;
  } cases[] = {{"3abc", false}, {"x", true}, {"65536", true}, {"", true}, {" +3", false}};
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("HEAD.avb", avb.bytes);
    const RunResult run = RunRiverIn(dir.path(), {c.mode, "HEAD"});
    EXPECT_EQ(run.status, 0) << c.mode;
    // Both modes write HEAD.hed, so only the group's bitmap tells them apart.
    EXPECT_EQ(dir.Has("HDGRP_00.BMP"), c.fullSplit) << c.mode;
    EXPECT_TRUE(dir.Has("HEAD.hed")) << c.mode;
  }
}

TEST(Usage, AThirdArgumentIsIgnoredOutsideEasyMode) {
  TempDir dir;
  dir.Write("HEAD.avb", MakeAvb(AvbDescription().Group("img", "msk")).bytes);
  dir.Write("BODY.avb", "not an avb, never read");
  const RunResult run = RunRiverIn(dir.path(), {"0", "HEAD", "BODY"});
  EXPECT_EQ(run.status, 0);
  // A body split would write these two names.
  EXPECT_FALSE(dir.Has("BODY.HED"));
  EXPECT_FALSE(dir.Has("BDGRP_00.BMP"));
}

TEST(Usage, BuildWithoutHeaderFilesFails) {
  TempDir dir;
  const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"});
  EXPECT_EQ(run.out, "Error occurred. Program terminated.\n");
  EXPECT_EQ(run.status, 255);
  // The failed build must leave neither a partial HEAD.AVB nor a temporary file.
  EXPECT_TRUE(dir.Files().empty());
}

}  // namespace
}  // namespace river::test

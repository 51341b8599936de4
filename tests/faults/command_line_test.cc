// Awkward base names on the command line, run end to end: an empty one, one that is a
// directory, and paths the system refuses. Each run must end with a clear line and a status and
// leave only what it should. Names with spaces, bytes beyond ASCII and long paths that easy mode
// converts are cases of the e2e test of names beyond ASCII.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

const char kFinalFailure[] = "Error occurred. Program terminated.\n";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(EmptyBaseName, NamesFilesByTheirSuffixAlone) {
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"0", ""}, "Can't open .AVB file.\nError occurred. Program terminated.\n"},
      {{"4", ""}, "Can't open .AVB file.\nError occurred. Program terminated.\n"},
      {{"2", ""}, "Error occurred. Program terminated.\n"},
      {{"5", "", ""},
       "Can't open .AVB file.\nHead avb splitting : -1\nError occurred. Program terminated.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    const RunResult run = RunRiverIn(dir.path(), c.args);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, c.out);
    EXPECT_TRUE(dir.Files().empty());
  }
}

TEST(EmptyBaseName, SplitsTheFileNamedOnlyByItsSuffix) {
  TempDir dir;
  const Avb avb = HeadAvb();
  dir.Write(".avb", avb.bytes);
  const RunResult run = RunRiverIn(dir.path(), {"0", ""});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(EndsWith(run.out, "Completed.\n")) << run.out;
  EXPECT_EQ(dir.Read(".hed"), avb.InfoBlock());
  EXPECT_EQ(dir.Read("HDGRP_00.BMP"), kHeadAvbImage);
}

TEST(DirectoryAsBaseName, FailsWithoutTouchingIt) {
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"0", "D"}, "Can't open D.AVB file.\nError occurred. Program terminated.\n"},
      {{"1", "D/"}, "Can't open D/.AVB file.\nError occurred. Program terminated.\n"},
      {{"3", "D\\"}, "Can't open D\\.AVB file.\nError occurred. Program terminated.\n"},
      {{"2", "D"}, "Error occurred. Program terminated.\n"},
      {{"2", "D/"}, "Error occurred. Program terminated.\n"},
      {{"5", "D/", "D/"},
       "Can't open D/.AVB file.\nHead avb splitting : -1\nError occurred. Program terminated.\n"},
      // The side files of D lie in the current folder, those of D/ in D.
      {{"5", "D", "D/"},
       "Error : D and D/ are not in one folder: easy mode builds from side files beside the "
       "head.\nError occurred. Program terminated.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    TempDir dir;
    dir.MakeDir("D");
    dir.Write("D/keep", "kept");
    const RunResult run = RunRiverIn(dir.path(), c.args);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(dir.Files(), (std::map<std::string, Bytes>{{"D/", ""}, {"D/keep", "kept"}}));
  }
}

TEST(UnusualNames, PathsTheSystemRefusesEndInAClearLine) {
  std::string nested;
  while (nested.size() < 5000) nested += std::string(99, 'n') + "/";
  const std::string names[] = {nested + "HEAD", std::string(300, 'x')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    TempDir dir;
    RunResult run = RunRiverIn(dir.path(), {"0", name});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "Can't open " + name + ".AVB file.\n" + kFinalFailure);
    run = RunRiverIn(dir.path(), {"2", name});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, kFinalFailure);
    EXPECT_TRUE(dir.Files().empty());
  }
}

}  // namespace
}  // namespace river::test

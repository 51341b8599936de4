// Awkward base names on the command line, run end to end: an empty one, one that is a
// directory, names with spaces and bytes beyond ASCII, and paths longer than a few thousand
// characters. Each run must end with a clear line and a status and leave only what it should.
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

Avb HeadAvb() {
  AvbDescription d;
  d.name = "HEAD AVATAR";
  d.icon = MakeBitmap(16, 16, 120, 'c');
  d.groups = {AvbGroup{MakeBitmap(40, 30, 300, 'i'), MakeBitmap(40, 30, 200, 'm'), 2},
              AvbGroup{MakeBitmap(20, 10, 100, 'j'), MakeBitmap(20, 10, 90, 'n'), 1}};
  return MakeAvb(d);
}

Avb BodyAvb() {
  AvbDescription d;
  d.name = "BODY AVATAR";
  d.groups = {AvbGroup{MakeBitmap(64, 64, 400, 'g'), MakeBitmap(64, 64, 150, 'k'), 1}};
  return MakeAvb(d);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The table type of a built AVB lies at L + 23, and is 4 for the head table.
unsigned TableType(const Bytes& avb) {
  const size_t l = avb.find('\0', 8) - 8;
  return static_cast<unsigned char>(avb[l + 23]);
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
  EXPECT_TRUE(dir.Has("HDGRP_01.BMP"));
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

// Easy mode from start to end on the given names (relative to a fresh directory, whose
// subdirectory `directory` is made first): the head AVB is replaced by the built one under its
// own name and every side file is gone.
void EasyModeRoundTrip(const std::string& directory, const std::string& head,
                       const std::string& body) {
  TempDir dir;
  std::string made;
  for (size_t at = 0; at != std::string::npos && !directory.empty();) {
    at = directory.find('/', at + 1);
    made = directory.substr(0, at);
    ASSERT_EQ(mkdir((dir / made).c_str(), 0755), 0) << made.size();
  }
  const std::string prefix = directory.empty() ? "" : directory + "/";
  WriteFile(dir / (prefix + head + ".avb"), HeadAvb().bytes);
  WriteFile(dir / (prefix + body + ".avb"), BodyAvb().bytes);

  const RunResult run = RunRiverIn(dir.path(), {"5", prefix + head, prefix + body}, "y");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(EndsWith(run.out, "Build avb : 0\nCompleted.\n")) << run.out;
  const auto files = dir.Files();
  std::set<std::string> left;
  for (const auto& entry : files) {
    if (entry.first.back() != '/') left.insert(entry.first);
  }
  ASSERT_EQ(left, (std::set<std::string>{prefix + body + ".avb", prefix + head + ".avb"}));
  EXPECT_EQ(files.at(prefix + body + ".avb"), BodyAvb().bytes);
  EXPECT_EQ(TableType(files.at(prefix + head + ".avb")), 4u);
}

TEST(UnusualNames, SpacesAndBytesBeyondAscii) {
  const struct {
    const char* directory;
    const char* head;
    const char* body;
  } cases[] = {
      {"my avatars", "head one", "body two"},
      {"\xe3\x82\xa2\xe3\x83\x90\xe3\x82\xbf\xe3\x83\xbc", "\xe9\xa0\xad",
       "\xe4\xbd\x93"},                                // UTF-8
      {"caf\xe9 d\xe9j\xe0", "t\xeate", "c\xf6rper"},  // Latin-1 bytes, not valid UTF-8
      {"", " lead space", "trail space "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    EasyModeRoundTrip(c.directory, c.head, c.body);
  }
}

TEST(UnusualNames, NestedPathOfThreeThousandCharacters) {
  std::string directory;
  for (int i = 0; directory.size() < 3000; ++i) {
    if (!directory.empty()) directory += '/';
    directory += std::string(99, static_cast<char>('a' + i % 26));
  }
  EasyModeRoundTrip(directory, "HEAD", "BODY");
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

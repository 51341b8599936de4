// Paths as Windows users type them, for river.exe under wine: drive letters, backslashes and
// names in another case than on disk. Wine's drive Z: is the root of this machine's file system
// and its drive C: is the drive_c directory of the wine prefix. Skipped for a POSIX binary.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

// The POSIX path of wine's drive C:.
std::string WineDriveC() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
    return std::string(prefix) + "/drive_c";
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.wine/drive_c";
}

// A POSIX path as drive Z: shows it, with backslashes.
std::string OnDriveZ(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

AvbDescription Head() {
  return AvbDescription()
      .Name("Wink")
      .Icon(MakeBitmap(16, 16, 90, 'i'))
      .Group(MakeBitmap(48, 48, 700, 'g'), MakeBitmap(48, 48, 200, 'm'), 2)
      .Group(MakeBitmap(40, -40, 300, 'G'), MakeBitmap(40, 40, 80, 'M'));
}

AvbDescription Body() {
  return AvbDescription().Name("Stand").Icon("between").Group(MakeBitmap(32, 96, 600, 'b'),
                                                              MakeBitmap(32, 96, 60, 'k'), 3);
}

class WindowsPaths : public testing::Test {
 protected:
  void SetUp() override {
    if (!WindowsBinary())
      GTEST_SKIP() << "for river.exe only: bash .ci/windows.sh builds it with MinGW-w64 and runs "
                      "this under wine";
  }
};

// Easy mode converts the head AVB in place, whatever the spelling of its path.
void ExpectEasyMode(const TempDir& avatars, const TempDir& work, const std::string& head,
                    const std::string& body) {
  SCOPED_TRACE(head + " " + body);
  avatars.Write("HEAD.avb", MakeAvb(Head()).bytes);
  avatars.Write("BODY.avb", MakeAvb(Body()).bytes);
  const RunResult run = RunRiverIn(work.path(), {"5", head, body}, "y");
  EXPECT_EQ(run.out, SplitLines(Head(), true) + SplitLines(Body(), false) + "File " + head +
                         ".AVB has already existed. Over write ?(Y/N)\n"
                         "Build avb : 0\nCompleted.\n");
  EXPECT_EQ(run.status, 0);
  // The new AVB has its old name, and no side file or temporary file is left.
  EXPECT_EQ(avatars.Files(), (Files{{"HEAD.avb", ExpectedBuild(Head(), Body(), true)},
                                    {"BODY.avb", MakeAvb(Body()).bytes}}));
}

TEST_F(WindowsPaths, EasyModeOnDriveC) {
  const TempDir avatars(WineDriveC() + "/AV");
  const TempDir work;
  ExpectEasyMode(avatars, work, "C:\\AV\\HEAD", "C:\\AV\\BODY");
  ExpectEasyMode(avatars, work, "c:\\av\\head", "C:/Av\\Body");
}

TEST_F(WindowsPaths, EasyModeOnDriveZWithBackslashes) {
  const TempDir avatars;
  const TempDir work;
  ExpectEasyMode(avatars, work, OnDriveZ(avatars.path()) + "\\HEAD",
                 OnDriveZ(avatars.path()) + "\\BODY");
}

TEST_F(WindowsPaths, SplitAndBuildWithDriveLetterPaths) {
  const TempDir avatars(WineDriveC() + "/AV");
  const TempDir work;
  avatars.Write("HEAD.AVB", MakeAvb(Head()).bytes);
  avatars.Write("BODY.AVB", MakeAvb(Body()).bytes);
  RunResult run = RunRiverIn(work.path(), {"0", "C:\\AV\\HEAD"});
  EXPECT_EQ(run.out, SplitLines(Head(), true) + "Completed.\n");
  run = RunRiverIn(work.path(), {"1", "C:\\AV\\BODY"});
  EXPECT_EQ(run.out, SplitLines(Body(), false) + "Completed.\n");
  EXPECT_TRUE(avatars.Has("HEAD.hed") && avatars.Has("BODY.HED") && avatars.Has("HDMSKA01.BMP"));
  // The build writes HEAD.AVB beside the side files; with no AVB there, nothing is asked.
  std::remove((avatars / "HEAD.AVB").c_str());
  run = RunRiverIn(work.path(), {"2", "C:\\AV\\HEAD"});
  EXPECT_EQ(run.out, "Completed.\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(avatars.Read("HEAD.AVB"), ExpectedBuild(Head(), Body(), false));
  EXPECT_TRUE(work.Files().empty());
}

// Under a Japanese locale, wine gives river.exe code page 932, where katakana "so" is 0x83 0x5C:
// its trail byte looks like a backslash. RIVER_TEST_JAPANESE_LOCALE names such a locale that
// the host has. The names reach river.exe as UTF-16 whatever the code page, and it prints them
// as UTF-8, as typed.
TEST_F(WindowsPaths, ABaseNameEndingInATrailByte0x5CUnderCodePage932) {
  const char* locale = std::getenv("RIVER_TEST_JAPANESE_LOCALE");
  if (locale == nullptr || *locale == '\0')
    GTEST_SKIP() << "RIVER_TEST_JAPANESE_LOCALE is not set (bash .ci/windows.sh sets it)";
  const std::string so = "\xE3\x82\xBD";  // katakana "so" in UTF-8
  const TempDir dir;
  dir.MakeDir("AV");
  dir.Write("AV/" + so + ".avb", MakeAvb(Head()).bytes);
  dir.Write("AV/BODY.avb", MakeAvb(Body()).bytes);
  const char* saved = std::getenv("LC_ALL");
  const std::string before = saved != nullptr ? saved : "";
  setenv("LC_ALL", locale, 1);
  const RunResult run = RunRiverIn(dir.path(), {"5", "AV\\" + so, "AV\\BODY"}, "y");
  if (saved != nullptr) {
    setenv("LC_ALL", before.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  EXPECT_EQ(run.out, SplitLines(Head(), true) + SplitLines(Body(), false) + "File AV\\" + so +
                         ".AVB has already existed. Over write ?(Y/N)\n"
                         "Build avb : 0\nCompleted.\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Files(), (Files{{"AV/", ""},
                                {"AV/" + so + ".avb", ExpectedBuild(Head(), Body(), true)},
                                {"AV/BODY.avb", MakeAvb(Body()).bytes}}));
}

TEST_F(WindowsPaths, MessagesShowThePathAsTyped) {
  const TempDir work;
  const RunResult run = RunRiverIn(work.path(), {"3", "C:\\NO\\SUCH"});
  EXPECT_EQ(run.out, "Can't open C:\\NO\\SUCH.AVB file.\nError occurred. Program terminated.\n");
  EXPECT_EQ(run.status, 255);
}

}  // namespace
}  // namespace river::test

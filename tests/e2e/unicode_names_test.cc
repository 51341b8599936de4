// Names beyond ASCII and paths beyond 260 characters, run the same against the POSIX and the
// Windows binary, so that the two print the same bytes for the same names: the names as typed,
// as UTF-8. Under wine the arguments and the names on disk pass through the host's locale, which
// must be a UTF-8 one; the Windows stage runs these tests under a Western and under a Japanese
// code page.
#include <gtest/gtest.h>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

AvbDescription Head() {
  return AvbDescription()
      .Name("Face")
      .Icon(MakeBitmap(16, 16, 90, 'i'))
      .Group(MakeBitmap(48, 48, 700, 'g'), MakeBitmap(48, 48, 200, 'm'), 2)
      .Group(MakeBitmap(40, -40, 300, 'G'), MakeBitmap(40, 40, 80, 'M'));
}

AvbDescription Body() {
  return AvbDescription().Name("Body").Group(MakeBitmap(32, 96, 600, 'b'),
                                             MakeBitmap(32, 96, 60, 'k'), 3);
}

std::string EasyModeLines(const std::string& typedHead) {
  return SplitLines(Head(), true) + SplitLines(Body(), false) + "File " + typedHead +
         ".AVB has already existed. Over write ?(Y/N)\nBuild avb : 0\nCompleted.\n";
}

// A POSIX path as the Windows program reaches it: wine's drive Z: is the host's root.
std::string Absolute(const std::string& posixPath) {
  if (!WindowsBinary()) return posixPath;
  std::string path = "Z:" + posixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Makes every directory of `relative` (a path of directories ending in "/") below `dir`, and
// returns the entries that TempDir::Files lists for them.
Files MakeDirs(const TempDir& dir, const std::string& relative) {
  Files entries;
  for (size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', slash + 1)) {
    dir.MakeDir(relative.substr(0, slash));
    entries[relative.substr(0, slash + 1)] = "";
  }
  return entries;
}

// Directories whose path takes `length` characters or more, each component short enough for
// any file system, so that the path and every file in it is longer than Windows' old limit of
// 260 characters.
std::string LongDirectory(size_t length) {
  std::string path;
  for (char c = 'a'; path.size() < length; ++c) path += std::string(59, c) + "/";
  return path;
}

// A head and a body AVB in one directory, given by base names as typed: easy mode converts the
// head AVB in place under its own name and leaves nothing else.
struct EasyCase {
  const char* label;
  std::string directory;  // relative to the test's directory, ending in "/" unless empty
  std::string head;       // file names on disk, without ".avb"
  std::string body;
  bool absolute;  // whether the base names are typed as absolute paths
  const char* separator;
  bool posixOnly = false;  // names that Windows cannot hold: bytes that are no UTF-8, a space at
                           // the end, a path of thousands of characters
};

std::vector<EasyCase> EasyCases() {
  const std::string avatars = "\xE3\x82\xA2\xE3\x83\x90\xE3\x82\xBF\xE3\x83\xBC";  // アバター
  const std::string face = "\xE9\xA1\x94";                                         // 顔
  const std::string body = "\xE4\xBD\x93";                                         // 体
  const std::string cafe = "caf\xC3\xA9";                                          // café
  const std::string smile = "smile\xF0\x9F\x98\x80";  // U+1F600, beyond 16 bits
  const std::string so = "\xE3\x82\xBD";  // ソ, 0x83 0x5C in code page 932: a trail byte "\"
  const std::string deep = LongDirectory(300);
  return {
      {"japanese", avatars + "/", face, body, false, "/"},
      {"japanese, backslash", avatars + "/", face, body, false, "\\"},
      {"accent", "", cafe, "BODY", false, "/"},
      {"emoji", "", smile, "BODY", false, "/"},
      {"trail byte 0x5C under code page 932", "AV/", so, "BODY", false, "\\"},
      {"300 characters, relative", deep, face, "BODY", false, "/"},
      {"300 characters, absolute", deep, "HEAD", body, true, "\\"},
      {"spaces", "my avatars/", "head one", "body two", false, "/"},
      {"spaces at either end", "", " lead space", "trail space ", false, "/", true},
      {"Latin-1 bytes, no UTF-8", "caf\xE9 d\xE9j\xE0/", "t\xEAte", "c\xF6rper", false, "/", true},
      {"3000 characters, relative", LongDirectory(3000), "HEAD", "BODY", false, "/", true},
  };
}

void PrintTo(const EasyCase& c, std::ostream* os) {
  *os << c.label;
}

class UnicodeNames : public testing::TestWithParam<EasyCase> {};

TEST_P(UnicodeNames, EasyModeConvertsTheHeadAvbInPlace) {
  const EasyCase& c = GetParam();
  if (c.posixOnly && WindowsBinary()) GTEST_SKIP() << "no such name on Windows";
  const TempDir dir;
  Files expected = MakeDirs(dir, c.directory);
  dir.Write(c.directory + c.head + ".avb", MakeAvb(Head()).bytes);
  dir.Write(c.directory + c.body + ".avb", MakeAvb(Body()).bytes);
  std::string typedDirectory = c.absolute ? Absolute(dir.path() + "/" + c.directory) : c.directory;
  for (char& ch : typedDirectory) {
    if (ch == '/' || ch == '\\') ch = c.separator[0];
  }
  const std::string typedHead = typedDirectory + c.head;
  const RunResult run = RunRiverIn(dir.path(), {"5", typedHead, typedDirectory + c.body}, "y");
  EXPECT_EQ(run.out, EasyModeLines(typedHead));
  EXPECT_EQ(run.status, 0);
  expected[c.directory + c.head + ".avb"] = ExpectedBuild(Head(), Body(), true);
  expected[c.directory + c.body + ".avb"] = MakeAvb(Body()).bytes;
  EXPECT_EQ(dir.Files(), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, UnicodeNames, testing::ValuesIn(EasyCases()),
                         [](const testing::TestParamInfo<EasyCase>& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p != '\0'; ++p) {
                             if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                                 (*p >= '0' && *p <= '9'))
                               name += *p;
                           }
                           return name;
                         });

// Windows matches letter case beyond ASCII as its file systems do, so CAFÉ names café.avb, which
// the build replaces under its own name. POSIX folds ASCII letters only: there it names no file.
TEST(UnicodeNames, CaseBeyondAsciiMatchesOnWindowsOnly) {
  const TempDir dir;
  const std::string cafe = "caf\xC3\xA9";
  const std::string upper = "CAF\xC3\x89";
  dir.Write(cafe + ".avb", MakeAvb(Head()).bytes);
  dir.Write("BODY.avb", MakeAvb(Body()).bytes);
  const RunResult run = RunRiverIn(dir.path(), {"5", upper, "BODY"}, "y");
  if (WindowsBinary()) {
    EXPECT_EQ(run.out, EasyModeLines(upper));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.Files(), (Files{{cafe + ".avb", ExpectedBuild(Head(), Body(), true)},
                                  {"BODY.avb", MakeAvb(Body()).bytes}}));
  } else {
    EXPECT_EQ(run.out, "Can't open " + upper +
                           ".AVB file.\nHead avb splitting : -1\n"
                           "Error occurred. Program terminated.\n");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(dir.Files(),
              (Files{{cafe + ".avb", MakeAvb(Head()).bytes}, {"BODY.avb", MakeAvb(Body()).bytes}}));
  }
}

// Messages that name a missing file show it as typed, whatever its characters.
TEST(UnicodeNames, AMissingFileIsNamedAsTyped) {
  const TempDir dir;
  const std::string name = "\xE3\x82\xA2\xE3\x83\x90\xE3\x82\xBF\xE3\x83\xBC/\xE9\xA1\x94";
  RunResult run = RunRiverIn(dir.path(), {"3", name});
  EXPECT_EQ(run.out, "Can't open " + name + ".AVB file.\nError occurred. Program terminated.\n");
  EXPECT_EQ(run.status, 255);
  run = RunRiverIn(dir.path(), {"9\xE4\xBA\x94", name});  // 9五: mode 9
  EXPECT_EQ(run.out, "Unknown mode 9\xE4\xBA\x94.\nError occurred. Program terminated.\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(dir.Files().empty());
}

}  // namespace
}  // namespace river::test

// avbinfo.exe's rebuild hint, typed in cmd as printed: a folder that cmd would split (a space)
// or take for a command of its own (&) is quoted in double quotes, and the hint then builds the
// file extracted, byte for byte. (avbinfo's own tests run the POSIX hint through sh.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

// A path as Windows programs under wine name it: the host's root is drive Z:.
std::string WinePath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) c = c == '/' ? '\\' : c;
  return windows;
}

RunResult RunIn(const std::string& directory, const std::vector<std::string>& command) {
  ChildProcess child(ChildOptions{directory, command});
  child.CloseInput();
  RunResult run = child.Wait(-1);
  run.out = UnixLineEnds(run.out);
  return run;
}

TEST(RebuildHint, RunsAsPrintedThroughCmd) {
  const char* avbinfo = std::getenv("RIVER_TEST_AVBINFO");
  if (!WindowsBinary() || RiverCommand().size() < 2 || avbinfo == nullptr || *avbinfo == '\0') {
    GTEST_SKIP() << "needs river.exe and avbinfo.exe under wine (RIVER_TEST_RUNNER, "
                    "RIVER_TEST_AVBINFO)";
  }
  TempDir dir;
  dir.Write("head.avb",
            MakeAvb(AvbDescription()
                        .Name("Face")
                        .Icon(MakeBitmap(16, 16, 90, 'c'))
                        .Group(MakeBitmap(40, 30, 300, 'h'), MakeBitmap(40, 30, 80, 'm')))
                .bytes);
  dir.Write("body.avb", MakeAvb(AvbDescription().Name("Figure").Group(MakeBitmap(20, 50, 200, 'b'),
                                                                      MakeBitmap(20, 50, 60, 'k')))
                            .bytes);
  ASSERT_EQ(RunRiverIn(dir.path(), {"5", "head", "body"}, "y").status, 0);
  const Bytes converted = dir.Read("head.avb");

  std::vector<std::string> extract = RiverCommand();
  extract.back() = avbinfo;
  extract.insert(extract.end(), {"--extract", "edit & keep", "head.avb"});
  const RunResult run = RunIn(dir.path(), extract);
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string hint = "build it again with: river.exe 2 \"edit & keep\\head\"\n";
  ASSERT_EQ(run.out.substr(run.out.find('\n') + 1), hint);

  // The hint as a line of a batch file that cmd runs, river.exe found on the PATH.
  const std::string typed = hint.substr(hint.find(": ") + 2);
  dir.Write("rebuild.bat", "@" + typed.substr(0, typed.size() - 1) + "\r\n");
  const std::string river = RiverBinary();
  const std::vector<std::string> runner = RiverCommand();
  std::vector<std::string> cmd = {"env", "WINEPATH=" + WinePath(river.substr(0, river.rfind('/')))};
  cmd.insert(cmd.end(), runner.begin(), runner.end() - 1);
  cmd.insert(cmd.end(), {"cmd", "/c", "rebuild.bat"});
  const RunResult build = RunIn(dir.path(), cmd);
  EXPECT_EQ(build.status, 0) << build.out;
  EXPECT_TRUE(dir.Has("edit & keep/head.AVB")) << build.out;
  if (dir.Has("edit & keep/head.AVB")) {
    EXPECT_TRUE(dir.Read("edit & keep/head.AVB") == converted) << "not the file extracted";
  }
}

}  // namespace
}  // namespace river::test

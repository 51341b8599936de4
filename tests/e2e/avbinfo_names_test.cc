// avbinfo on the avatar's name as the old editor stored it, in code page 932 (Shift_JIS): the
// same decoded text from the Linux build and from avbinfo.exe, whatever the system's code page.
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

// avbinfo beside the river under test: RIVER_TEST_AVBINFO (avbinfo.exe, through the same
// runner) or the host's build.
std::vector<std::string> AvbinfoCommand() {
  const char* avbinfo = std::getenv("RIVER_TEST_AVBINFO");
  if (avbinfo == nullptr || *avbinfo == '\0') return {RIVER_AVBINFO_BINARY};
  std::vector<std::string> command = RiverCommand();
  command.back() = avbinfo;
  return command;
}

TEST(AvbinfoNames, AShiftJisNameShowsDecoded) {
  if (WindowsBinary() && std::getenv("RIVER_TEST_AVBINFO") == nullptr) {
    GTEST_SKIP() << "needs avbinfo.exe beside river.exe (RIVER_TEST_AVBINFO)";
  }
  const struct {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"\x83\x65\x83\x58\x83\x67\x82\xCC\x8C\xA9\x96\x7B", "テストの見本"},
      {"\x83\x65\x83", "\\x83e\\x83"},  // a lead byte without its trail byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    TempDir dir;
    dir.Write("head.avb",
              MakeAvb(AvbDescription()
                          .Name(c.bytes)
                          .Icon(MakeBitmap(16, 16, 90, 'c'))
                          .Group(MakeBitmap(40, 30, 300, 'h'), MakeBitmap(40, 30, 80, 'm')))
                  .bytes);
    ChildOptions options{dir.path(), AvbinfoCommand()};
    options.command.insert(options.command.end(), {"--html", "head.html", "head.avb"});
    ChildProcess child(options);
    child.CloseInput();
    RunResult run = child.Wait(-1);
    if (WindowsBinary()) run.out = UnixLineEnds(run.out);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(std::string("\nname: ") + c.shown + "\n"), std::string::npos) << run.out;
    EXPECT_NE(dir.Read("head.html").find(std::string("<h1>") + c.shown + "</h1>"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace river::test

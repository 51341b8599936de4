// Names changed by another program while river runs: the overwrite question holds easy mode
// after both splits, and the test changes the directory meanwhile. A side file whose name has
// become ambiguous is not deleted.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

TEST(ChangedNames, EasyModeKeepsASideFileThatHasBecomeAmbiguous) {
  if (WindowsBinary()) {
    GTEST_SKIP() << "Windows matches names without regard to case: no two can differ only in it";
  }
  const AvbDescription head = AvbDescription()
                                  .Name("Face")
                                  .Icon(MakeBitmap(16, 16, 90, 'c'))
                                  .Group(MakeBitmap(40, 30, 300, 'h'), MakeBitmap(40, 30, 80, 'm'));
  const AvbDescription body = AvbDescription().Name("Figure").Group(MakeBitmap(20, 50, 200, 'b'),
                                                                    MakeBitmap(20, 50, 60, 'k'));
  TempDir dir;
  dir.Write("head.avb", MakeAvb(head).bytes);
  dir.Write("body.avb", MakeAvb(body).bytes);
  ChildProcess child(ChildOptions{dir.path(), {RiverBinary(), "5", "head", "body"}});
  ASSERT_TRUE(child.WaitForOutput("Over write ?(Y/N)", kHangMs));
  // Mask A, which easy mode deletes without reading, now has two spellings and no exact name.
  ASSERT_EQ(std::rename((dir / "HDMSKA00.BMP").c_str(), (dir / "hdmska00.bmp").c_str()), 0);
  dir.Write("Hdmska00.bmp", "another program's file");
  ASSERT_TRUE(child.Send("y"));
  const RunResult run = child.Wait(kHangMs);
  EXPECT_EQ(run.status, 0);
  const std::string tail =
      "File head.AVB has already existed. Over write ?(Y/N)\n"
      "Error : HDMSKA00.BMP is ambiguous: Hdmska00.bmp and hdmska00.bmp differ only in letter "
      "case.\n"
      "Build avb : 0\nCompleted.\n";
  ASSERT_GE(run.out.size(), tail.size()) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
  EXPECT_EQ(dir.Files(), (Files{{"head.avb", ExpectedBuild(head, body, true)},
                                {"body.avb", MakeAvb(body).bytes},
                                {"hdmska00.bmp", head.groups[0].image},
                                {"Hdmska00.bmp", "another program's file"}}));
}

}  // namespace
}  // namespace river::test

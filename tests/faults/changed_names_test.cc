// Files changed by another program while river runs: the overwrite question holds easy mode
// after both splits, or a read hold holds a build at its first read of a bitmap, and the test
// changes the directory meanwhile. A side file whose name has become ambiguous is not deleted; a
// bitmap is opened once, so one renamed over meanwhile changes nothing and one cut short fails
// the build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/read_hold.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

Files With(Files files, const Files& changes) {
  for (const auto& [name, bytes] : changes) files[name] = bytes;
  return files;
}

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

// Runs `river 2 HEAD` in `dir`, answering y, held at its first read of HDGRP_00.BMP while
// `whileHeld` runs. Sets `why` when reads cannot be held here.
RunResult BuildHeldAtTheImage(const TempDir& dir, const std::function<void()>& whileHeld,
                              std::string* why) {
  ReadHold hold(dir / "HDGRP_00.BMP");
  *why = hold.why();
  if (!why->empty()) return RunResult{};
  ChildProcess child({dir.path(), {RiverBinary(), "2", "HEAD"}});
  if (!child.Send("y")) return RunResult{};
  child.CloseInput();
  const bool held = hold.WaitForRead(kHangMs);
  EXPECT_TRUE(held) << "the build never read HDGRP_00.BMP";
  if (held) whileHeld();
  hold.Release();
  return child.Wait(kHangMs);
}

const char kQuestion[] = "File HEAD.AVB has already existed. Over write ?(Y/N)\n";

// A bitmap renamed over while the build copies it: the records get the width and height of the
// image that was copied, as when nothing had changed, not those of the new file.
TEST(ChangedFiles, ABitmapRenamedOverDuringTheBuildChangesNothing) {
  const Files inputs = With(BuildInputs(3 * 1024 * 1024), {{"HEAD.AVB", "old avatar"}});
  TempDir reference;
  reference.WriteAll(inputs);
  const RunResult expected = RunRiverIn(reference.path(), {"2", "HEAD"}, "y");
  ASSERT_EQ(expected.status, 0) << expected.out;

  TempDir dir;
  dir.WriteAll(inputs);
  const Bytes other = MakeBitmap(200, 100, 5000, 'o');
  std::string why;
  const RunResult run = BuildHeldAtTheImage(
      dir,
      [&] {
        dir.Write("other.bmp", other);
        ASSERT_EQ(std::rename((dir / "other.bmp").c_str(), (dir / "HDGRP_00.BMP").c_str()), 0);
      },
      &why);
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(run.out, expected.out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Files(),
            With(inputs, {{"HEAD.AVB", reference.Read("HEAD.AVB")}, {"HDGRP_00.BMP", other}}));
}

// A bitmap cut short while the build copies it fails the build, which keeps the old AVB and
// leaves no temporary file.
TEST(ChangedFiles, ABitmapCutShortDuringTheBuildFailsIt) {
  const Files inputs = With(BuildInputs(3 * 1024 * 1024), {{"HEAD.AVB", "old avatar"}});
  TempDir dir;
  dir.WriteAll(inputs);
  std::string why;
  const RunResult run = BuildHeldAtTheImage(
      dir, [&] { ASSERT_EQ(truncate((dir / "HDGRP_00.BMP").c_str(), 27702), 0); }, &why);
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(run.out, std::string(kQuestion) +
                         "Error : HDGRP_00.BMP changed while it was read.\n"
                         "Error : File HDGRP_00.BMP can't read.\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(dir.Files(),
            With(inputs, {{"HDGRP_00.BMP", inputs.at("HDGRP_00.BMP").substr(0, 27702)}}));
}

}  // namespace
}  // namespace river::test

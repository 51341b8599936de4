// Files whose offsets would not fit 31 bits, made sparse so that they cost no disk space.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

// The shift is done in off_t because 1 << 31 does not fit a 32-bit int. The value, 2147483648, is
// one more than the largest 31-bit offset.
constexpr off_t k2GiB = off_t{1} << 31;

// Growing a file this way adds a hole that reads as zeros. False means that the file system
// refused the size, and the callers then stop their test.
bool Extend(const std::string& path, off_t size) {
  return truncate(path.c_str(), size) == 0;
}

TEST(LargeFiles, AnAvbOf2GiBIsRefused) {
  TempDir dir;
  const Avb avb = MakeAvb(AvbDescription().Icon("I").Group("img", "msk"));
  dir.Write("HEAD.avb", avb.bytes);
  // The AVB was well formed before it grew, so its size is the reason for the refusal.
  ASSERT_TRUE(Extend(dir / "HEAD.avb", k2GiB));
  const RunResult run = RunRiverIn(dir.path(), {"0", "HEAD"});
  EXPECT_EQ(run.out,
            "HEAD.AVB is broken: the file is 2 GiB or larger.\n"
            "Error occurred. Program terminated.\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"HEAD.avb"});
}

TEST(LargeFiles, ABuildThatWouldReach2GiBFailsAndLosesNothing) {
  TempDir dir;
  const AvbDescription head =
      AvbDescription().Name("H").Icon("I").Group(MakeBitmap(2, 2, 30, 'x'), "m");
  dir.Write("HEAD.hed", MakeAvb(head).InfoBlock());
  dir.Write("BODY.HED", MakeHeader("B", {}));
  dir.Write("HEAD.bmp", "icon");
  dir.Write("HDGRP_00.BMP", MakeBitmap(2, 2, 30, 'x'));
  dir.Write("HDMSKA00.BMP", "");
  // At 2147483548 bytes the mask alone is under the limit; it is the sum with what goes before it
  // in the AVB that reaches 2 GiB.
  ASSERT_TRUE(Extend(dir / "HDMSKA00.BMP", k2GiB - 100));
  dir.Write("HDMSKB00.BMP", "m");
  dir.Write("HEAD.AVB", "old");
  const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"}, "y");
  EXPECT_EQ(run.out,
            "File HEAD.AVB has already existed. Over write ?(Y/N)\n"
            "Error : File HDMSKA00.BMP makes the AVB reach 2 GiB.\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(dir.Read("HEAD.AVB"), "old");
  // Names alone are compared, which spares reading the huge mask. The list is in byte order,
  // capitals first, and has no temporary file.
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"BODY.HED", "HDGRP_00.BMP", "HDMSKA00.BMP", "HDMSKB00.BMP",
                                      "HEAD.AVB", "HEAD.bmp", "HEAD.hed"}));
}

}  // namespace
}  // namespace river::test

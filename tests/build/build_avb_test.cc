// BuildAvb run in-process: easy mode's layout without mask A, its clean-up after success, and a
// run-ending failure that unwinds with the temporary output removed.
#include "build/build_avb.h"

#include <gtest/gtest.h>

#include "build/process_end.h"
#include "support/temp_dir.h"

namespace river {
namespace {

using test::MakeBitmap;
using test::MakeHeader;
using test::Pattern;
using test::TempDir;

void WriteWorkedLayout(const TempDir& dir) {
  dir.Write("HEAD.HED", MakeHeader("NAME", {500, 500}));
  dir.Write("BODY.HED", MakeHeader("BODYNAME", {900}));
  dir.Write("HEAD.BMP", Pattern(10, 1));
  dir.Write("HDGRP_00.BMP", MakeBitmap(40, 30, 100, 'i'));
  dir.Write("HDMSKB00.BMP", Pattern(50, 2));
  dir.Write("BDGRP_00.BMP", Pattern(80, 3));
  dir.Write("BDMSK_00.BMP", Pattern(40, 4));
}

TEST(BuildAvb, EasyModeLayoutStoresMaskBOnceAndDeletesTheSideFiles) {
  TempDir dir;
  WriteWorkedLayout(dir);  // no HDMSKA00.BMP: it is never read
  Reporter report;
  const int16_t result = BuildAvb(dir / "HEAD", true, report);
  EXPECT_EQ(report.text(), "");
  ASSERT_EQ(result, 0);
  const test::Bytes built = dir.Read("HEAD.AVB");
  EXPECT_EQ(built.size(), 438u);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(test::GetU32(built, 31 + 43 * r), 168u);
    EXPECT_EQ(test::GetU32(built, 35 + 43 * r), 268u);
    EXPECT_EQ(test::GetU32(built, 39 + 43 * r), 268u);
  }
  EXPECT_EQ(test::GetU32(built, 4 + 31 + 86), 318u);
  EXPECT_EQ(test::GetU32(built, 4 + 31 + 86 + 8), 398u);
  EXPECT_EQ(built.substr(268, 50), Pattern(50, 2));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"HEAD.AVB"});
}

TEST(BuildAvb, RunEndingFailureUnwindsAndRemovesTheTemporaryFile) {
  TempDir dir;
  WriteWorkedLayout(dir);
  std::remove((dir / "BDMSK_00.BMP").c_str());
  const std::vector<std::string> before = dir.Names();
  Reporter report;
  EXPECT_EQ(BuildAvb(dir / "HEAD", true, report), kRunEnded);
  EXPECT_EQ(report.text(), "Error : File " + (dir / "BDMSK_00.BMP") + " can't open.\n");
  EXPECT_EQ(dir.Names(), before);  // no output, no temporary file, no side file deleted
}

}  // namespace
}  // namespace river

// The file layer: separators, case-insensitive names and open files, on POSIX and on Windows.
#include "platform/file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace river {
namespace {

using test::TempDir;

TEST(FileNames, BackslashSeparatesLikeSlash) {
  TempDir dir;
  dir.MakeDir("sub");
  dir.Write("sub/HEAD.avb", "x");
  EXPECT_TRUE(Exists(dir.path() + "\\sub\\HEAD.avb"));
}

TEST(FileNames, LastComponentMatchesWithoutRegardToCase) {
  TempDir dir;
  dir.Write("HEAD.hed", "split");
  EXPECT_TRUE(Exists(dir / "HEAD.HED"));
  EXPECT_EQ(ResolvePath(dir / "head.HeD"), dir / "HEAD.hed");
  // Replacing a file keeps its existing name, so no second name appears.
  File file = OpenWrite(dir / "HEAD.HED");
  ASSERT_TRUE(file);
  std::fputs("build", file.get());
  ASSERT_TRUE(CloseChecked(file));
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"HEAD.hed", "build"}}));
  Remove(dir / "Head.Hed");
  EXPECT_TRUE(dir.Files().empty());
}

#ifndef _WIN32
// Only a file system that tells case apart can hold names that differ only in case.
TEST(FileNames, ExactNameWinsThenTheFirstInByteOrder) {
  TempDir dir;
  dir.Write("head.bmp", "lower");
  dir.Write("HEAD.bmp", "upper");
  dir.Write("Head.BMP", "mixed");
  EXPECT_EQ(ResolvePath(dir / "head.bmp"), dir / "head.bmp");
  EXPECT_EQ(ResolvePath(dir / "HEAD.BMP"), dir / "HEAD.bmp");
  EXPECT_EQ(ResolvePath(dir / "missing"), dir / "missing");
}

TEST(FileNames, DirectoryComponentsAreNotFolded) {
  TempDir dir;
  dir.MakeDir("Sub");
  dir.Write("Sub/A.BMP", "a");
  EXPECT_FALSE(Exists(dir / "sub/A.BMP"));
  EXPECT_TRUE(Exists(dir / "Sub/a.bmp"));
}
#else
TEST(FileNames, EveryComponentMatchesWithoutRegardToCase) {
  TempDir dir;
  dir.MakeDir("Sub");
  dir.Write("Sub/A.BMP", "a");
  EXPECT_TRUE(Exists(dir / "sub/a.bmp"));
  EXPECT_TRUE(Exists(dir.path() + "\\SUB\\A.bmp"));
}

TEST(FileNames, WildcardsAreNoPattern) {
  TempDir dir;
  dir.Write("HEAD.hed", "x");
  EXPECT_EQ(ResolvePath(dir / "*.hed"), dir / "*.hed");
  EXPECT_FALSE(Exists(dir / "HEAD.h?d"));
}
#endif

TEST(FileNames, ADirectoryIsNoFileToRead) {
  TempDir dir;
  dir.MakeDir("HDGRP_00.BMP");
  EXPECT_FALSE(OpenRead(dir / "HDGRP_00.BMP"));
  EXPECT_FALSE(OpenWrite(dir / "HDGRP_00.BMP"));
}

TEST(OpenFiles, LengthSeekAndTell) {
  TempDir dir;
  dir.Write("f", std::string(5000, 'x'));
  File file = OpenRead(dir / "f");
  ASSERT_TRUE(file);
  EXPECT_EQ(FileLength(file.get()), 5000);
  EXPECT_TRUE(SeekTo(file.get(), 4096));
  EXPECT_EQ(Tell(file.get()), 4096);
  EXPECT_FALSE(SeekTo(file.get(), -1));
  EXPECT_TRUE(SeekToEnd(file.get()));
  EXPECT_EQ(Tell(file.get()), 5000);
}

}  // namespace
}  // namespace river

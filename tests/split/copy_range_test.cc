// CopyRange: every result code and what the destination holds afterwards.
#include "split/copy_range.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace river {
namespace {

using test::Pattern;
using test::TempDir;

class CopyRangeTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("src", source); }
  int16_t Copy(int64_t offset, int64_t length) {
    return CopyRange(dir / "src", dir / "dst", offset, length);
  }
  TempDir dir;
  const std::string source = Pattern(3 * 4096 + 100, 3);
};

TEST_F(CopyRangeTest, CopiesWholeChunksAndTheRest) {
  const struct {
    int64_t offset;
    int64_t length;
  } cases[] = {{0, 0}, {0, 4096}, {0, 4097}, {5, 8192}, {100, 3 * 4096}, {7, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(Copy(c.offset, c.length), kCopyOk) << c.length;
    EXPECT_EQ(dir.Read("dst"), source.substr(c.offset, c.length)) << c.length;
  }
}

TEST_F(CopyRangeTest, MissingSourceLeavesAnExistingDestinationUntouched) {
  dir.Write("dst", "keep");
  EXPECT_EQ(CopyRange(dir / "none", dir / "dst", 0, 10), kCopySourceOpen);
  EXPECT_EQ(dir.Read("dst"), "keep");
}

TEST_F(CopyRangeTest, DestinationThatCannotBeOpened) {
  dir.MakeDir("dst");
  EXPECT_EQ(Copy(0, 10), kCopyDestOpen);
}

TEST_F(CopyRangeTest, ShortSourceKeepsTheWholeChunksBeforeIt) {
  // The chunk that runs past the end is not written at all.
  EXPECT_EQ(Copy(4096, 3 * 4096), kCopyChunkRead);
  EXPECT_EQ(dir.Read("dst"), source.substr(4096, 2 * 4096));
  // The rest runs past the end: all whole chunks are there.
  EXPECT_EQ(Copy(4096, 2 * 4096 + 200), kCopyRestRead);
  EXPECT_EQ(dir.Read("dst"), source.substr(4096, 2 * 4096));
}

TEST_F(CopyRangeTest, NegativeRangeOpensNothing) {
  EXPECT_EQ(Copy(0, -1), kCopyBadRange);
  EXPECT_EQ(Copy(-1, 10), kCopyBadRange);
  EXPECT_FALSE(dir.Has("dst"));
}

TEST_F(CopyRangeTest, FullDeviceFailsTheWrite) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(CopyRange(dir / "src", "/dev/full", 0, 4096), kCopyChunkWrite);
  EXPECT_EQ(CopyRange(dir / "src", "/dev/full", 0, 100), kCopyRestWrite);
}

// Ranges large enough for the kernel copy, and the edges where it must give way to the chunked
// loop so that the codes and the destination stay the same.
class LargeCopyRangeTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("src", source); }
  int16_t Copy(int64_t offset, int64_t length) {
    return CopyRange(dir / "src", dir / "dst", offset, length);
  }
  TempDir dir;
  const std::string source = Pattern(1024 * 1024 + 100, 9);
};

TEST_F(LargeCopyRangeTest, CopiesRangesWithinTheSourceExactly) {
  const int64_t size = static_cast<int64_t>(source.size());
  const struct {
    int64_t offset;
    int64_t length;
  } cases[] = {{0, size}, {3, 300000 + 17}, {4096, size - 4096}, {size - 5000, 5000}};
  for (const auto& c : cases) {
    // A longer file of the same name is emptied first.
    dir.Write("dst", Pattern(2 * 1024 * 1024, 1));
    EXPECT_EQ(Copy(c.offset, c.length), kCopyOk) << c.offset;
    EXPECT_EQ(dir.Read("dst"), source.substr(c.offset, c.length)) << c.offset;
  }
}

TEST_F(LargeCopyRangeTest, RangePastTheEndKeepsOnlyTheWholeChunks) {
  const int64_t size = static_cast<int64_t>(source.size());
  // From 4096 on, 255 whole chunks can be read; the 256th comes short and is not written.
  EXPECT_EQ(Copy(4096, size), kCopyChunkRead);
  EXPECT_EQ(dir.Read("dst"), source.substr(4096, 255 * 4096));
  // All 256 whole chunks can be read, the rest of 101 bytes cannot.
  EXPECT_EQ(Copy(0, size + 1), kCopyRestRead);
  EXPECT_EQ(dir.Read("dst"), source.substr(0, 256 * 4096));
}

TEST_F(LargeCopyRangeTest, ZeroLengthEmptiesTheDestination) {
  dir.Write("dst", "old content");
  EXPECT_EQ(Copy(500, 0), kCopyOk);
  EXPECT_EQ(dir.Read("dst"), "");
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(CopyRange(dir / "src", "/dev/full", 0, 0), kCopyOk);
  }
}

TEST_F(LargeCopyRangeTest, FullDeviceFailsTheFirstWriteOfALargeRange) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(CopyRange(dir / "src", "/dev/full", 0, 3 * 4096 + 100), kCopyChunkWrite);
  EXPECT_EQ(CopyRange(dir / "src", "/dev/full", 100, 1024 * 1024), kCopyChunkWrite);
}

TEST_F(LargeCopyRangeTest, SourceWithoutALengthGoesThroughTheChunks) {
  if (access("/dev/zero", R_OK) != 0) GTEST_SKIP() << "no /dev/zero";
  EXPECT_EQ(CopyRange("/dev/zero", dir / "dst", 0, 3 * 4096 + 5), kCopyOk);
  EXPECT_EQ(dir.Read("dst"), std::string(3 * 4096 + 5, '\0'));
}

}  // namespace
}  // namespace river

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

}  // namespace
}  // namespace river

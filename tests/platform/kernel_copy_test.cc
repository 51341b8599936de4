// The in-kernel copy between open files, and cutting a file short.
#include "platform/kernel_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/file.h"
#include "support/temp_dir.h"

namespace river {
namespace {

using test::Pattern;
using test::TempDir;

#if defined(__linux__)

TEST(KernelCopy, CopiesAtTheGivenOffsetsWithoutMovingEitherStream) {
  TempDir dir;
  const std::string source = Pattern(300000, 5);
  dir.Write("src", source);
  File in = OpenRead(dir / "src");
  File out = OpenWrite(dir / "dst");
  ASSERT_TRUE(in && out);
  // Buffered bytes of the destination land before the copy.
  std::fputs("head", out.get());
  // Position 11 differs from the source offset 1000 passed below, so a copy that read from the
  // stream's own position, or left it moved, would fail the checks.
  ASSERT_TRUE(SeekTo(in.get(), 11));
  EXPECT_EQ(KernelCopy(in.get(), 1000, out.get(), 4, 200000), 200000);
  EXPECT_EQ(Tell(in.get()), 11);
  // Still 4, just behind "head", although 200000 bytes now follow in the file.
  EXPECT_EQ(Tell(out.get()), 4);
  ASSERT_TRUE(CloseChecked(out));
  EXPECT_EQ(dir.Read("dst"), "head" + source.substr(1000, 200000));
}

TEST(KernelCopy, StopsAtTheEndOfTheSource) {
  TempDir dir;
  dir.Write("src", Pattern(5000, 1));
  File in = OpenRead(dir / "src");
  File out = OpenWrite(dir / "dst");
  ASSERT_TRUE(in && out);
  // Only 5000 - 4000 = 1000 bytes are left of the 4096 asked for, and the short count is the
  // result, not an error.
  EXPECT_EQ(KernelCopy(in.get(), 4000, out.get(), 0, 4096), 1000);
  ASSERT_TRUE(CloseChecked(out));
  EXPECT_EQ(dir.Read("dst"), Pattern(5000, 1).substr(4000));
}

#endif

// Not limited to Linux like the tests above: a result of 0 is expected wherever /dev/full can be
// opened.
TEST(KernelCopy, CopiesNothingIntoADevice) {
  // The callers' loops then meet the device's own failure.
  TempDir dir;
  dir.Write("src", Pattern(10000, 1));
  File in = OpenRead(dir / "src");
  File full = OpenWrite("/dev/full");
  if (!full) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(in);
  EXPECT_EQ(KernelCopy(in.get(), 0, full.get(), 0, 10000), 0);
}

TEST(TruncateTo, CutsAFileBehindBufferedBytes) {
  TempDir dir;
  File out = OpenWrite(dir / "dst");
  ASSERT_TRUE(out);
  std::fputs("0123456789", out.get());
  EXPECT_TRUE(TruncateTo(out.get(), 4));
  // Read while the stream is still open, so the digits must have left its buffer before the cut to
  // 4 bytes.
  EXPECT_EQ(dir.Read("dst"), "0123");
  // A negative length is refused.
  EXPECT_FALSE(TruncateTo(out.get(), -1));
}

}  // namespace
}  // namespace river

// The platform's fast copy between open files, the copy loop of the copy buffer, and cutting a
// file short.
#include "platform/fast_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include "platform/copy_buffer.h"
#include "platform/file.h"
#include "support/temp_dir.h"

namespace river {
namespace {

using test::Pattern;
using test::TempDir;

#if !defined(_WIN32)

TEST(FastCopy, CopiesAtTheGivenOffsetsWithoutMovingEitherStream) {
  // Offsets at the same place within a page go through the kernel, others through the block
  // buffer; lengths above the block size take several blocks.
  const struct {
    int64_t sourceOffset;
    int64_t destOffset;
    int64_t length;
  } cases[] = {{4096 + 7, 7, 200000}, {1000, 4, 200000}, {0, 4, 5}, {3, 4, 4 * 131072 + 1}};
  const std::string source = Pattern(600000, 5);
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("src", source);
    File in = OpenRead(dir / "src");
    File out = OpenWrite(dir / "dst");
    ASSERT_TRUE(in && out);
    // Buffered bytes of the destination land before the copy.
    std::fwrite("headhead", 1, static_cast<size_t>(c.destOffset), out.get());
    ASSERT_TRUE(SeekTo(in.get(), 11));
    EXPECT_EQ(FastCopy(in.get(), c.sourceOffset, out.get(), c.destOffset, c.length), c.length);
    EXPECT_EQ(Tell(in.get()), 11);
    EXPECT_EQ(Tell(out.get()), c.destOffset);
    ASSERT_TRUE(CloseChecked(out));
    EXPECT_EQ(dir.Read("dst"), std::string("headhead", static_cast<size_t>(c.destOffset)) +
                                   source.substr(c.sourceOffset, c.length))
        << c.sourceOffset;
  }
}

TEST(FastCopy, StopsAtTheEndOfTheSource) {
  // Through the kernel, then through the block buffer.
  const struct {
    int64_t sourceOffset;
    int64_t destOffset;
  } cases[] = {{4096, 0}, {4001, 1}};
  const std::string source = Pattern(5000, 1);
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("src", source);
    File in = OpenRead(dir / "src");
    File out = OpenWrite(dir / "dst");
    ASSERT_TRUE(in && out);
    EXPECT_EQ(FastCopy(in.get(), c.sourceOffset, out.get(), c.destOffset, 4096),
              5000 - c.sourceOffset);
    ASSERT_TRUE(CloseChecked(out));
    const std::string written = dir.Read("dst");
    EXPECT_EQ(written.size(), static_cast<size_t>(c.destOffset + 5000 - c.sourceOffset));
    EXPECT_EQ(written.substr(static_cast<size_t>(c.destOffset)),
              source.substr(static_cast<size_t>(c.sourceOffset)));
  }
}

TEST(FastCopy, CopiesNothingIntoAFullDevice) {
  // The callers' loops then meet the device's own failure.
  TempDir dir;
  dir.Write("src", Pattern(10000, 1));
  File in = OpenRead(dir / "src");
  File full = OpenWrite("/dev/full");
  if (!full) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(in);
  EXPECT_EQ(FastCopy(in.get(), 0, full.get(), 0, 10000), 0);
  EXPECT_EQ(FastCopy(in.get(), 5, full.get(), 0, 10000), 0);
}

TEST(FastCopy, CopiesNothingFromASourceWhoseReadFails) {
  // A directory opens for reading but fails every read (EISDIR), as a device may with EIO. The
  // copy runs in a child that an alarm ends, so that a copy that retried for ever fails here.
  TempDir dir;
  dir.MakeDir("folder");
  for (const int64_t offset : {0, 5}) {
    SCOPED_TRACE(offset);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(10);
      std::FILE* in = std::fopen((dir / "folder").c_str(), "rb");
      File out = OpenWrite(dir / "dst");
      if (in == nullptr || !out) _exit(3);
      _exit(FastCopy(in, offset, out.get(), 0, 10000) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                              : "ended by signal " + std::to_string(WTERMSIG(status)));
  }
}

#endif

TEST(CopyBlocks, CopiesALengthOrToTheEndAndSaysWhereItStopped) {
  const int64_t block = static_cast<int64_t>(kCopyBufferSize);
  const std::string source = Pattern(static_cast<size_t>(3 * block + 5), 3);
  const struct {
    const char* what;
    int64_t from;
    int64_t length;
    int64_t limit;
    BlockCopy::Stop stop;
    int64_t copied;
  } cases[] = {
      {"whole blocks and a rest", 0, 2 * block + 7, INT64_MAX, BlockCopy::kDone, 2 * block + 7},
      {"nothing", 0, 0, INT64_MAX, BlockCopy::kDone, 0},
      {"a length past the end: the short block fails", 1, 3 * block + 5, INT64_MAX,
       BlockCopy::kReadFailed, 3 * block},
      {"to the end", 2, kToTheEnd, INT64_MAX, BlockCopy::kDone, 3 * block + 3},
      {"to the end, exactly at the limit", 2, kToTheEnd, 3 * block + 3, BlockCopy::kDone,
       3 * block + 3},
      {"to the end, one byte past the limit", 2, kToTheEnd, 3 * block + 2, BlockCopy::kTooLong,
       3 * block},
      {"a length past the limit", 0, 2 * block, block, BlockCopy::kTooLong, block},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("src", source);
    File in = OpenRead(dir / "src");
    File out = OpenWrite(dir / "dst");
    ASSERT_TRUE(in && out);
    ASSERT_TRUE(SeekTo(in.get(), c.from));
    const BlockCopy result = CopyBlocks(in.get(), out.get(), c.length, c.limit);
    EXPECT_EQ(result.stop, c.stop);
    EXPECT_EQ(result.copied, c.copied);
    ASSERT_TRUE(CloseChecked(out));
    EXPECT_EQ(dir.Read("dst"),
              source.substr(static_cast<size_t>(c.from), static_cast<size_t>(c.copied)));
  }
}

// A stretch between two offsets, copied fast as far as the platform goes and then by the copy
// loop: the bytes land at the destination's offset, both streams end after them, and a source
// that ends early stops it as a failed read, counting what was moved.
TEST(CopyStretch, CopiesBetweenOffsetsAndSaysWhereItStopped) {
  const int64_t block = static_cast<int64_t>(kCopyBufferSize);
  const std::string source = Pattern(static_cast<size_t>(40 * block + 5), 4);
  const std::string before = Pattern(100, 5);
  const struct {
    const char* what;
    int64_t from;
    int64_t to;
    int64_t length;
    BlockCopy::Stop stop;
    int64_t copied;
  } cases[] = {
      {"aligned in a page", 4096, 100 + 4096 - 100, 20 * block, BlockCopy::kDone, 20 * block},
      {"offsets apart within a page", 7, 100, 33 * block + 3, BlockCopy::kDone, 33 * block + 3},
      {"nothing", 9, 100, 0, BlockCopy::kDone, 0},
      {"past the end of the source", 3 * block, 100, 40 * block, BlockCopy::kReadFailed,
       37 * block},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("src", source);
    File in = OpenRead(dir / "src");
    File out = OpenWrite(dir / "dst");
    ASSERT_TRUE(in && out);
    ASSERT_EQ(std::fwrite(before.data(), 1, before.size(), out.get()), before.size());
    const BlockCopy result = CopyStretch(in.get(), c.from, out.get(), c.to, c.length);
    EXPECT_EQ(result.stop, c.stop);
    if (c.stop == BlockCopy::kDone) {
      EXPECT_EQ(result.copied, c.copied);
      EXPECT_EQ(Tell(in.get()), c.from + c.copied);
      EXPECT_EQ(Tell(out.get()), c.to + c.copied);
    }
    ASSERT_TRUE(CloseChecked(out));
    const std::string written = dir.Read("dst");
    EXPECT_EQ(written.substr(0, before.size()), before);
    const std::string moved = written.substr(static_cast<size_t>(c.to));
    // A failed read may have moved part of its last block: what counts is the whole blocks.
    EXPECT_EQ(moved.substr(0, static_cast<size_t>(c.copied)),
              source.substr(static_cast<size_t>(c.from), static_cast<size_t>(c.copied)));
  }
}

#if !defined(_WIN32)
TEST(CopyStretch, ADestinationThatCannotSeekStopsIt) {
  TempDir dir;
  dir.Write("src", Pattern(10000, 6));
  File in = OpenRead(dir / "src");
  ASSERT_TRUE(in);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* pipeOut = fdopen(ends[1], "wb");
  ASSERT_NE(pipeOut, nullptr);
  const BlockCopy result = CopyStretch(in.get(), 0, pipeOut, 0, 10000);
  EXPECT_EQ(result.stop, BlockCopy::kDestSeekFailed);
  EXPECT_EQ(result.copied, 0);
  std::fclose(pipeOut);
  close(ends[0]);
}
#endif

#if !defined(_WIN32)
TEST(CopyBlocks, AReadErrorIsNoEndOfTheSource) {
  // A directory opens for reading but fails every read.
  TempDir dir;
  dir.MakeDir("folder");
  std::FILE* in = std::fopen((dir / "folder").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  File out = OpenWrite(dir / "dst");
  ASSERT_TRUE(out);
  for (const int64_t length : {kToTheEnd, int64_t{10}}) {
    const BlockCopy result = CopyBlocks(in, out.get(), length);
    EXPECT_EQ(result.stop, BlockCopy::kReadFailed) << length;
    EXPECT_EQ(result.copied, 0);
  }
  std::fclose(in);
}
#endif

TEST(TruncateTo, CutsAFileBehindBufferedBytes) {
  TempDir dir;
  File out = OpenWrite(dir / "dst");
  ASSERT_TRUE(out);
  std::fputs("0123456789", out.get());
  EXPECT_TRUE(TruncateTo(out.get(), 4));
  EXPECT_EQ(dir.Read("dst"), "0123");
  EXPECT_FALSE(TruncateTo(out.get(), -1));
}

}  // namespace
}  // namespace river

// CopyRange: every result code and what the destination holds afterwards: the whole range, or
// whatever was there before, and never a temporary file.
#include "split/copy_range.h"

#include <gtest/gtest.h>
#include <unistd.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <map>

#include "support/temp_dir.h"

namespace river {
namespace {

using test::Pattern;
using test::TempDir;
using Files = std::map<std::string, std::string>;

#ifndef _WIN32
// While it lives, no file of this process may grow past `bytes`: a write beyond fails, as on a
// full disk (SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  bool set() const { return set_; }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
  bool set_ = false;
};
#endif

class CopyRangeTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("src", source); }
  int16_t Copy(int64_t offset, int64_t length) {
    return CopyRange(dir / "src", dir / "dst", offset, length, report);
  }
  TempDir dir;
  Reporter report;  // the lines kept in memory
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
  EXPECT_EQ(CopyRange(dir / "none", dir / "dst", 0, 10, report), kCopySourceOpen);
  EXPECT_EQ(dir.Read("dst"), "keep");
}

TEST_F(CopyRangeTest, DestinationThatCannotBeReplaced) {
  dir.MakeDir("dst");
  dir.Write("dst/inside", "keep");
  EXPECT_EQ(Copy(0, 10), kCopyDestOpen);
  EXPECT_EQ(dir.Files(), (Files{{"src", source}, {"dst/", ""}, {"dst/inside", "keep"}}));
  // A folder that does not exist has no room for the copy.
  EXPECT_EQ(CopyRange(dir / "src", dir / "none/dst", 0, 10, report), kCopyDestOpen);
  EXPECT_EQ(dir.Files().size(), 3u);
}

TEST_F(CopyRangeTest, ShortSourceLeavesTheDestinationAsItWas) {
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old);
    if (old) dir.Write("dst", "old");
    Files left{{"src", source}};
    if (old) left["dst"] = "old";
    // A whole chunk runs past the end of the source.
    EXPECT_EQ(Copy(4096, 3 * 4096), kCopyChunkRead);
    EXPECT_EQ(dir.Files(), left);
    // All whole chunks are there; the rest runs past the end.
    EXPECT_EQ(Copy(4096, 2 * 4096 + 200), kCopyRestRead);
    EXPECT_EQ(dir.Files(), left);
  }
}

TEST_F(CopyRangeTest, NegativeRangeOpensNothing) {
  EXPECT_EQ(Copy(0, -1), kCopyBadRange);
  EXPECT_EQ(Copy(-1, 10), kCopyBadRange);
  EXPECT_FALSE(dir.Has("dst"));
}

#ifndef _WIN32
TEST_F(CopyRangeTest, FullDiskFailsTheWriteAndKeepsTheOldDestination) {
  dir.Write("dst", "old");
  const Files left{{"src", source}, {"dst", "old"}};
  const FileSizeLimit limit(50);
  ASSERT_TRUE(limit.set());
  EXPECT_EQ(Copy(0, 4096), kCopyChunkWrite);
  EXPECT_EQ(dir.Files(), left);
  // The rest stays buffered until the close, which is where it fails.
  EXPECT_EQ(Copy(0, 100), kCopyRestWrite);
  EXPECT_EQ(dir.Files(), left);
}

// An entry of the destination's name is replaced as an entry: a link is not followed, the file
// it leads to and any other name of that file keep their bytes, a FIFO does not hold the copy.
TEST_F(CopyRangeTest, ReplacesWhateverEntryHasTheDestinationsName) {
  const struct {
    const char* what;
    void (*make)(const TempDir& dir);
    Files others;  // what the rest of the folder holds afterwards
  } cases[] = {
      {"a symlink to a file",
       [](const TempDir& d) {
         d.Write("art", "art");
         symlink("art", (d / "dst").c_str());
       },
       {{"art", "art"}}},
      {"a symlink to the source",
       [](const TempDir& d) { symlink("src", (d / "dst").c_str()); },
       {}},
      {"a dangling symlink", [](const TempDir& d) { symlink("nowhere", (d / "dst").c_str()); }, {}},
      {"a hard link of another file",
       [](const TempDir& d) {
         d.Write("other", "other");
         link((d / "other").c_str(), (d / "dst").c_str());
       },
       {{"other", "other"}}},
      {"a hard link of the source",
       [](const TempDir& d) { link((d / "src").c_str(), (d / "dst").c_str()); },
       {}},
      {"a FIFO", [](const TempDir& d) { mkfifo((d / "dst").c_str(), 0644); }, {}},
      {"a read-only file",
       [](const TempDir& d) {
         d.Write("dst", "old");
         chmod((d / "dst").c_str(), 0444);
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    here.Write("src", source);
    c.make(here);
    EXPECT_EQ(CopyRange(here / "src", here / "dst", 5, 5000, report), kCopyOk);
    struct stat info;
    ASSERT_EQ(lstat((here / "dst").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    Files expected = c.others;
    expected["src"] = source;
    expected["dst"] = source.substr(5, 5000);
    EXPECT_EQ(here.Files(), expected);
  }
}
#endif

// Ranges large enough for the kernel copy, and the edges where it must give way to the chunked
// loop so that the codes and the destination stay the same.
class LargeCopyRangeTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("src", source); }
  int16_t Copy(int64_t offset, int64_t length) {
    return CopyRange(dir / "src", dir / "dst", offset, length, report);
  }
  TempDir dir;
  Reporter report;  // the lines kept in memory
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

TEST_F(LargeCopyRangeTest, RangePastTheEndLeavesTheOldDestination) {
  const int64_t size = static_cast<int64_t>(source.size());
  dir.Write("dst", "old");
  const Files left{{"src", source}, {"dst", "old"}};
  // From 4096 on, 255 whole chunks can be read; the 256th comes short.
  EXPECT_EQ(Copy(4096, size), kCopyChunkRead);
  EXPECT_EQ(dir.Files(), left);
  // All 256 whole chunks can be read, the rest of 101 bytes cannot.
  EXPECT_EQ(Copy(0, size + 1), kCopyRestRead);
  EXPECT_EQ(dir.Files(), left);
}

TEST_F(LargeCopyRangeTest, ZeroLengthEmptiesTheDestination) {
  dir.Write("dst", "old content");
  EXPECT_EQ(Copy(500, 0), kCopyOk);
  EXPECT_EQ(dir.Read("dst"), "");
}

#ifndef _WIN32
TEST_F(LargeCopyRangeTest, FullDiskFailsTheFirstWriteOfALargeRange) {
  dir.Write("dst", "old");
  const FileSizeLimit limit(1000);
  ASSERT_TRUE(limit.set());
  EXPECT_EQ(Copy(0, 3 * 4096 + 100), kCopyChunkWrite);
  EXPECT_EQ(Copy(100, 1024 * 1024), kCopyChunkWrite);
  EXPECT_EQ(dir.Files(), (Files{{"src", source}, {"dst", "old"}}));
}
#endif

#ifndef _WIN32
// A source that is no regular file is one that cannot be opened: a FIFO does not hold the copy,
// a device is not read.
TEST_F(LargeCopyRangeTest, SpecialSourceCannotBeOpened) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  dir.Write("dst", "old");
  for (const std::string& special : {dir / "fifo", std::string("/dev/zero")}) {
    SCOPED_TRACE(special);
    EXPECT_EQ(CopyRange(special, dir / "dst", 0, 3 * 4096 + 5, report), kCopySourceOpen);
    EXPECT_EQ(dir.Read("dst"), "old");
  }
}
#endif

}  // namespace
}  // namespace river

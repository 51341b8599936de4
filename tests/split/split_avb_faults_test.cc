// SplitAvb run in-process with the file layer's status calls failing one at a time: the first,
// the second, the third... until a split runs with none failed. Each failed call ends the split
// with a message that says what went wrong, and the AVB stays as it was. This binary replaces the
// C library's fstat with one that can be told to fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "split/split_avb.h"
#include "support/avb_fixture.h"
#include "support/temp_dir.h"

namespace {

int gFailAt = 0;  // the call that fails, counted from 1; 0 for none
int gCalls = 0;

}  // namespace

// Every fstat of the program under test comes here.
extern "C" int fstat(int fd, struct stat* info) noexcept {
  if (gFailAt > 0 && ++gCalls == gFailAt) {
    errno = EIO;
    return -1;
  }
  return fstatat(fd, "", info, AT_EMPTY_PATH);
}

namespace river {
namespace {

using test::AvbDescription;
using test::MakeAvb;
using test::MakeBitmap;
using test::TempDir;

TEST(SplitAvbFaults, EachFailedStatusCallEndsTheSplitSoundly) {
  const test::Avb avb =
      MakeAvb(AvbDescription()
                  .Icon(MakeBitmap(16, 16, 90, 'c'))
                  .Group(MakeBitmap(40, 30, 300, 'h'), MakeBitmap(40, 30, 80, 'm')));
  std::vector<std::string> outputs;
  for (int failAt = 1;; ++failAt) {
    ASSERT_LT(failAt, 100) << "the split never ran without a failed call";
    TempDir dir;
    dir.Write("HEAD.avb", avb.bytes);
    const std::string base = dir / "HEAD";
    Reporter report;
    gCalls = 0;
    gFailAt = failAt;
    const int16_t result = SplitAvb(base.c_str(), false, false, report);
    const bool failed = gCalls >= failAt;
    gFailAt = 0;
    const std::string out = report.text();
    EXPECT_EQ(dir.Read("HEAD.avb"), avb.bytes) << failAt;
    if (!failed) {
      EXPECT_EQ(result, 0) << out;
      break;
    }
    // A failed call may still leave a complete split (the fast copy gives way to the plain
    // one); otherwise the split says why it stopped.
    if (result != 0) {
      EXPECT_FALSE(out.empty()) << failAt;
    }
    EXPECT_EQ(out.find("2 GiB"), std::string::npos) << out;
    outputs.push_back(out);
  }
  // The length of the AVB is one of the things that could not be learnt, and was named so.
  const std::string reason = "/HEAD.AVB is broken: its length cannot be read.\n";
  size_t named = 0;
  for (const std::string& out : outputs) named += out.find(reason) != std::string::npos;
  EXPECT_EQ(named, 1u);
}

}  // namespace
}  // namespace river

// A build killed with SIGKILL at a few hundred random moments. Nothing runs at such a kill, so
// only the order of the build's steps can keep the promise: the output is always the old AVB
// byte for byte or the complete new one. A killed build may leave its temporary file behind;
// the test counts those and removes them between runs. The moments are drawn from the span of
// an unkilled build; RIVER_TEST_SEED replays one draw.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/temp_file.h"
#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

constexpr int kRuns = 300;

int64_t NowUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// A head and a body AVB of some megabytes, split into the side files of a build.
void SplitLargeAvbs(const TempDir& dir, Bytes* oldAvb) {
  AvbDescription head;
  head.icon = MakeBitmap(32, 32, 3126, 'c');
  for (int g = 0; g < 6; ++g) {
    head.groups.push_back(
        AvbGroup{MakeBitmap(400, 300, 360000 + 1000 * g, static_cast<char>('a' + g)),
                 MakeBitmap(400, 300, 15000, static_cast<char>('m' + g)), 1});
  }
  AvbDescription body;
  for (int g = 0; g < 4; ++g) {
    body.groups.push_back(
        AvbGroup{MakeBitmap(300, 400, 300000 + 1000 * g, static_cast<char>('A' + g)),
                 MakeBitmap(300, 400, 15000, static_cast<char>('M' + g)), 1});
  }
  *oldAvb = MakeAvb(head).bytes;
  dir.Write("HEAD.avb", *oldAvb);
  dir.Write("BODY.avb", MakeAvb(body).bytes);
  ASSERT_EQ(RunRiverIn(dir.path(), {"0", "HEAD"}).status, 0);
  ASSERT_EQ(RunRiverIn(dir.path(), {"1", "BODY"}).status, 0);
}

ChildOptions Build(const TempDir& dir) {
  return ChildOptions{dir.path(), {RiverBinary(), "2", "HEAD"}};
}

TEST(KilledBuild, LeavesTheOldAvbOrTheWholeNewOne) {
  TempDir dir;
  Bytes oldAvb;
  SplitLargeAvbs(dir, &oldAvb);
  const std::vector<std::string> names = dir.Names();

  // The new AVB, and the longest of three unkilled builds as the span to draw moments from.
  Bytes newAvb;
  int64_t span = 0;
  for (int i = 0; i < 3; ++i) {
    dir.Write("HEAD.avb", oldAvb);
    const int64_t start = NowUs();
    ChildProcess child(Build(dir));
    ASSERT_TRUE(child.Send("y"));
    child.CloseInput();
    const RunResult run = child.Wait(kHangMs);
    span = std::max(span, NowUs() - start);
    ASSERT_EQ(run.status, 0) << run.out;
    newAvb = dir.Read("HEAD.avb");
  }
  ASSERT_NE(newAvb, oldAvb);

  const char* seedText = std::getenv("RIVER_TEST_SEED");
  const unsigned seed = seedText != nullptr
                            ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                            : std::random_device()();
  std::mt19937 random(seed);
  // Up to twice that span, so that even on a machine slower than during the measure both sides of
  // the rename are reached. A machine that has since become much busier may still put every
  // moment before the rename: then the runs go on, with the moments' range doubled for every
  // further hundred that has still not reached the new AVB, up to ten times the runs.
  int64_t limit = 2 * span;
  std::uniform_int_distribution<int64_t> moment(0, limit);
  int keptOld = 0;
  int tookNew = 0;
  int finished = 0;
  int leftTemp = 0;
  for (int run = 0; run < kRuns || ((keptOld == 0 || tookNew == 0) && run < 10 * kRuns); ++run) {
    if (run >= kRuns && run % 100 == 0 && tookNew == 0) {
      limit *= 2;
      moment = std::uniform_int_distribution<int64_t>(0, limit);
    }
    dir.Write("HEAD.avb", oldAvb);
    const int64_t delay = moment(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) + ", kill after " +
                 std::to_string(delay) + " us");
    {
      ChildProcess child(Build(dir));
      ASSERT_TRUE(child.Send("y"));
      child.CloseInput();
      usleep(static_cast<useconds_t>(delay));
      child.Signal(SIGKILL);
      const int status = child.Wait(kHangMs).status;
      ASSERT_TRUE(status == 128 + SIGKILL || status == 0) << status;
      if (status == 0) ++finished;
    }
    const Bytes now = dir.Read("HEAD.avb");
    ASSERT_TRUE(now == oldAvb || now == newAvb) << "HEAD.avb holds " << now.size() << " bytes";
    ++(now == oldAvb ? keptOld : tookNew);
    const std::vector<std::string> temps = TempFilesIn(dir.path());
    ASSERT_LE(temps.size(), 1u);
    for (const std::string& name : temps) {
      ++leftTemp;
      ASSERT_EQ(unlink((dir / name).c_str()), 0);
    }
    ASSERT_EQ(dir.Names(), names);
  }
  std::printf(
      "%d runs (seed %u, moments up to %lld us): old AVB kept %d, new AVB %d (%d of them "
      "finished before the kill), temporary files left %d\n",
      keptOld + tookNew, seed, static_cast<long long>(limit), keptOld, tookNew, finished, leftTemp);
  // Both sides of the rename were reached, or the moments missed what they are meant to test.
  EXPECT_GT(keptOld, 0);
  EXPECT_GT(tookNew, 0);
}

}  // namespace
}  // namespace river::test

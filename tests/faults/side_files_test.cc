// A split's side files on every path the system leaves them: made anonymously and linked in (the
// usual way on Linux), named and renamed on a system that makes no anonymous files, and copied
// into a named file where an anonymous one cannot be linked in. Each way writes the same bytes,
// replaces an existing side file keeping its permission bits, replaces an entry in the way as an
// entry, and leaves no temporary file. A split killed in the middle of its side files leaves every
// side file it did write whole, and no other name at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/temp_file.h"
#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

const Avb kHead = MakeAvb(AvbDescription()
                              .Icon(MakeBitmap(16, 16, 300, 'c'))
                              .Group(MakeBitmap(8, 8, 9000, 'i'), MakeBitmap(8, 8, 60, 'm'))
                              .Group(MakeBitmap(8, 8, 90, 'j'), MakeBitmap(8, 8, 4100, 'n')));

// The ways the system may leave: the command that starts river on each.
struct Way {
  const char* what;
  std::vector<std::string> prefix;  // before river's own command
};

std::vector<Way> Ways() {
  return {{"anonymous files linked in", {}},
          {"no anonymous files", {RIVER_WITHOUT_ANONYMOUS_FILES}},
          {"anonymous files that cannot be linked", {RIVER_WITHOUT_ANONYMOUS_FILES, "--no-link"}}};
}

// Whether the filter can be set up here at all (seccomp on Linux x86-64), or why not.
std::string WhyNoFilter() {
  const RunResult run = [] {
    TempDir dir;
    ChildProcess child({dir.path(), {RIVER_WITHOUT_ANONYMOUS_FILES, "true"}});
    return child.Wait(kHangMs);
  }();
  return run.status == 0 ? "" : "no seccomp filter here: " + run.out;
}

RunResult Split(const TempDir& dir, const Way& way) {
  std::vector<std::string> command = way.prefix;
  command.push_back(RiverBinary());
  command.push_back("0");
  command.push_back("HEAD");
  ChildProcess child({dir.path(), command});
  return child.Wait(kHangMs);
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// The folder states that a split meets, each with what it must leave besides the split's files.
struct Start {
  const char* what;
  void (*make)(const TempDir& top, const TempDir& dir);
};

const Start kStarts[] = {
    {"a folder holding only the AVB", [](const TempDir&, const TempDir&) {}},
    {"every side file there, in another letter case for one, of mode 0640 for another",
     [](const TempDir&, const TempDir& dir) {
       for (const char* name : {"HEAD.hed", "HEAD.bmp", "HDGRP_00.BMP", "HDMSKA00.BMP",
                                "hdmskb00.bmp", "HDGRP_01.BMP", "HDMSKA01.BMP", "HDMSKB01.BMP"}) {
         dir.Write(name, "old side file");
       }
       ASSERT_EQ(chmod((dir / "HDGRP_00.BMP").c_str(), 0640), 0);
     }},
    {"a symlink out of the folder and a FIFO in the way",
     [](const TempDir& top, const TempDir& dir) {
       top.Write("art.bmp", "not the split's");
       ASSERT_EQ(symlink("../art.bmp", (dir / "HDGRP_01.BMP").c_str()), 0);
       ASSERT_EQ(mkfifo((dir / "HDMSKB00.BMP").c_str(), 0644), 0);
     }},
};

TEST(SideFiles, EveryWayWritesTheSameFilesAndReplacesEntriesAsEntries) {
  const std::string why = WhyNoFilter();
  if (!why.empty()) GTEST_SKIP() << why;
  // The reference: a split into a folder holding only the AVB, the usual way.
  std::map<std::string, Bytes> reference;
  std::string referenceOut;
  {
    TempDir dir;
    dir.Write("HEAD.avb", kHead.bytes);
    const RunResult run = Split(dir, Ways()[0]);
    ASSERT_EQ(run.status, 0) << run.out;
    referenceOut = run.out;
    reference = dir.Files();
  }
  const mode_t mask = umask(0);
  umask(mask);
  for (const Way& way : Ways()) {
    for (const Start& start : kStarts) {
      SCOPED_TRACE(std::string(way.what) + ", " + start.what);
      TempDir top;
      const TempDir dir(top / "work");
      dir.Write("HEAD.avb", kHead.bytes);
      start.make(top, dir);
      const bool lowerMask = dir.Has("hdmskb00.bmp");
      const RunResult run = Split(dir, way);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, referenceOut);
      std::map<std::string, Bytes> expected = reference;
      if (lowerMask) {
        // Replaced under the name it had.
        expected["hdmskb00.bmp"] = expected.at("HDMSKB00.BMP");
        expected.erase("HDMSKB00.BMP");
      }
      EXPECT_EQ(dir.Files(), expected);
      EXPECT_TRUE(TempFilesIn(dir.path()).empty());
      if (top.Has("art.bmp")) {
        EXPECT_EQ(top.Read("art.bmp"), "not the split's");
      }
      for (const auto& [name, bytes] : expected) {
        if (name == "HEAD.avb") continue;
        const mode_t mode = ModeOf(dir / name);
        EXPECT_TRUE(S_ISREG(mode)) << name;
        // An old side file keeps its bits; those written by the test have any new file's.
        const mode_t wanted = lowerMask && name == "HDGRP_00.BMP" ? 0640 : 0666 & ~mask;
        EXPECT_EQ(mode & 07777, wanted) << name;
      }
    }
  }
}

// Killed with SIGKILL at a drawn moment within the writing of the side files, into a folder
// holding only the AVB: what a killed split leaves is a part of the side files, each whole, and
// no other name, not even a temporary one. RIVER_TEST_SEED replays one draw.
TEST(KilledSplit, LeavesEachSideFileWholeOrNotAtAll) {
  AvbDescription head;
  head.icon = MakeBitmap(16, 16, 3000, 'c');
  for (int g = 0; g < 60; ++g) {
    head.groups.push_back(
        AvbGroup{MakeBitmap(40, 30, 6000 + 10 * g, static_cast<char>('a' + g % 26)),
                 MakeBitmap(40, 30, 900, static_cast<char>('A' + g % 26)), 1});
  }
  const Bytes avb = MakeAvb(head).bytes;
  TempDir dir;
  dir.Write("HEAD.avb", avb);
  ASSERT_EQ(RunRiverIn(dir.path(), {"0", "HEAD"}).status, 0);
  const std::map<std::string, Bytes> whole = dir.Files();
  const int sideFiles = static_cast<int>(whole.size()) - 1;

  const char* seedText = std::getenv("RIVER_TEST_SEED");
  const unsigned seed = seedText != nullptr
                            ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                            : std::random_device()();
  std::mt19937 random(seed);
  // The kill comes once the folder holds a drawn number of entries besides the AVB, so that
  // every run ends the split in the middle of its side files however fast or loaded the machine.
  std::uniform_int_distribution<int> entries(1, sideFiles - 1);
  for (int run = 0; run < 100; ++run) {
    for (const std::string& name : dir.Names()) {
      if (name != "HEAD.avb") {
        ASSERT_EQ(unlink((dir / name).c_str()), 0);
      }
    }
    const int killAt = entries(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) + ", killed at " +
                 std::to_string(killAt) + " entries");
    {
      ChildProcess child({dir.path(), {RiverBinary(), "0", "HEAD"}});
      while (static_cast<int>(dir.Names().size()) - 1 < killAt && !child.Ended()) {
        usleep(100);
      }
      child.Signal(SIGKILL);
      const int status = child.Wait(kHangMs).status;
      ASSERT_TRUE(status == 128 + SIGKILL || status == 0) << status;
    }
    for (const auto& [name, bytes] : dir.Files()) {
      const auto found = whole.find(name);
      ASSERT_NE(found, whole.end()) << "left " << name;
      ASSERT_EQ(bytes, found->second) << name << " is not whole";
    }
  }
}

}  // namespace
}  // namespace river::test

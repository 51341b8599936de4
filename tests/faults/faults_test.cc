// Injected faults, run end to end: a full disk under a split and under a build, a directory
// where a file should be, an input that is a FIFO or a device. After each: the message and the
// status, the existing AVB byte for byte as it was, and no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/temp_file.h"
#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

const char kQuestion[] = "File HEAD.AVB has already existed. Over write ?(Y/N)";
const char kFinalFailure[] = "Error occurred. Program terminated.\n";

// river run on its own binary with `args` in `directory`, to be driven while it runs.
ChildOptions River(const std::string& directory, const std::vector<std::string>& args,
                   bool terminal = false, int64_t fileSizeLimit = -1) {
  ChildOptions options{directory, {RiverBinary()}, terminal};
  options.command.insert(options.command.end(), args.begin(), args.end());
  options.fileSizeLimit = fileSizeLimit;
  return options;
}

// The AVB that a failed build must leave untouched.
const Bytes kOldAvb = Pattern(5000, 0x5a);

std::set<std::string> Names(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : dir.Files()) names.insert(entry.first);
  return names;
}

void WriteAll(const TempDir& dir, const std::map<std::string, Bytes>& files) {
  for (const auto& [name, bytes] : files) dir.Write(name, bytes);
}

// ---------------------------------------------------------------------------------------------
// A disk that fills during a split, under a file size limit that lets the side files up to the
// failing one through. The split stops at that file with its message; the failing file's old
// content stays as it was, no temporary file is left, and X.avb stays as it was.

// A head or body AVB whose side files have these sizes: the header file about 70 bytes, the
// icon 300 (head only), the image `image` and the mask `mask`.
Avb SizedAvb(bool body, size_t image, size_t mask) {
  AvbDescription d;
  if (!body) d.icon = MakeBitmap(16, 16, 300, 'c');
  d.groups = {AvbGroup{MakeBitmap(64, 64, image, 'i'), MakeBitmap(64, 64, mask, 'm'), 1}};
  return MakeAvb(d);
}

TEST(SplitOnFullDisk, StopsAtTheFileThatCannotBeWrittenAndKeepsItsOldContent) {
  const struct {
    const char* full;
    bool body;
    size_t image, mask;   // sizes of the group's bitmaps
    int64_t limit;        // the largest file that may be written
    const char* message;  // the line that names the failure, or "" for the silent icon copy
    std::set<std::string> written;  // the side files written before the failing one
  } cases[] = {
      {"X.hed", false, 5000, 700, 10, "file X.hed write error.\n", {}},
      {"X.bmp", false, 5000, 700, 200, "", {"X.hed"}},
      {"HDGRP_00.BMP", false, 5000, 700, 1000, " HDGRP_00.BMP Write Error.\n", {"X.hed", "X.bmp"}},
      {"HDMSKB00.BMP",
       false,
       300,
       5000,
       1000,
       " HDMSKB00.BMP Write Error.\n",
       {"X.hed", "X.bmp", "HDGRP_00.BMP", "HDMSKA00.BMP"}},
      {"BODY.HED", true, 5000, 700, 10, "file BODY.HED write error.\n", {}},
      {"BDMSK_00.BMP",
       true,
       300,
       5000,
       1000,
       " BDMSK_00.BMP Write Error.\n",
       {"BODY.HED", "BDGRP_00.BMP"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full);
    const Avb avb = SizedAvb(c.body, c.image, c.mask);
    TempDir dir;
    dir.Write("X.avb", avb.bytes);
    dir.Write(c.full, "old");
    ChildProcess child(River(dir.path(), {c.body ? "1" : "0", "X"}, false, c.limit));
    const RunResult run = child.Wait(kHangMs);
    EXPECT_EQ(run.status, 255);
    const std::string tail = c.message + std::string(kFinalFailure);
    ASSERT_GE(run.out.size(), tail.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
    if (c.message[0] == ' ') {
      // The copy's code names the write that failed: a whole chunk (-6) or the rest (-8).
      const size_t line = run.out.rfind('\n', run.out.size() - tail.size() - 1) + 1;
      const std::string code = run.out.substr(line, run.out.size() - tail.size() - line);
      EXPECT_TRUE(code == "-6" || code == "-8") << run.out;
    }
    EXPECT_EQ(dir.Read("X.avb"), avb.bytes);
    EXPECT_EQ(dir.Read(c.full), "old");
    std::set<std::string> left = c.written;
    left.insert({"X.avb", c.full});
    EXPECT_EQ(Names(dir), left);
  }
}

// ---------------------------------------------------------------------------------------------
// A disk that fills during a build. On a small tmpfs (mounted only when this runs as root and
// the system allows it) the output's temporary file cannot grow past the free space; under a
// file size limit the same happens anywhere. Either way the run ends with the write error, the
// old AVB stays, the temporary file is gone and every side file is still there.

void ExpectFullDiskBuild(const TempDir& outputDir, const RunResult& run,
                         const std::set<std::string>& before) {
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, std::string(kQuestion) + "\nError : Can't write file.\n");
  EXPECT_EQ(outputDir.Read("HEAD.AVB"), kOldAvb);
  EXPECT_TRUE(TempFilesIn(outputDir.path()).empty());
  EXPECT_EQ(Names(outputDir), before);
}

// A 64 KiB tmpfs mounted on a fresh directory for one test, where it can be mounted (as root).
class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root: run the tests as root";
    if (mount("tmpfs", disk.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount(disk.path().c_str());
  }

  TempDir inputs;  // on the ordinary disk; the small disk holds links to these files
  TempDir disk;

 private:
  bool mounted_ = false;
};

TEST_F(SmallDisk, SplitStopsAtTheGroupThatFillsIt) {
  AvbDescription d;
  d.icon = MakeBitmap(16, 16, 300, 'c');
  d.groups = {AvbGroup{MakeBitmap(64, 64, 100 * 1024, 'i'), MakeBitmap(64, 64, 700, 'm'), 1}};
  const Avb avb = MakeAvb(d);
  inputs.Write("X.avb", avb.bytes);
  ASSERT_EQ(symlink((inputs / "X.avb").c_str(), (disk / "X.avb").c_str()), 0);
  const RunResult run = RunRiverIn(disk.path(), {"0", "X"});
  EXPECT_EQ(run.status, 255);
  const std::string tail = std::string(" HDGRP_00.BMP Write Error.\n") + kFinalFailure;
  ASSERT_GE(run.out.size(), tail.size() + 2) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
  const std::string code = run.out.substr(run.out.size() - tail.size() - 2, 2);
  EXPECT_TRUE(code == "-6" || code == "-8") << run.out;
  EXPECT_EQ(inputs.Read("X.avb"), avb.bytes);
  // The files before the full one are whole; of the full one nothing is left.
  EXPECT_EQ(Names(disk), (std::set<std::string>{"X.avb", "X.hed", "X.bmp"}));
  EXPECT_EQ(disk.Read("X.hed"), avb.InfoBlock());
}

TEST_F(SmallDisk, BuildKeepsTheOldAvb) {
  // Only the old AVB and links to the inputs lie on the small disk, so the new AVB, larger than
  // the disk, is what fills it.
  const auto files = BuildInputs(100 * 1024);
  WriteAll(inputs, files);
  for (const auto& entry : files) {
    ASSERT_EQ(symlink((inputs / entry.first).c_str(), (disk / entry.first).c_str()), 0);
  }
  disk.Write("HEAD.AVB", kOldAvb);
  const std::set<std::string> before = Names(disk);
  ExpectFullDiskBuild(disk, RunRiverIn(disk.path(), {"2", "HEAD"}, "y"), before);
  EXPECT_EQ(inputs.Files().size(), files.size());
}

TEST(BuildOnFullDisk, FileSizeLimitKeepsTheOldAvb) {
  TempDir dir;
  WriteAll(dir, BuildInputs(100 * 1024));
  dir.Write("HEAD.AVB", kOldAvb);
  const std::set<std::string> before = Names(dir);
  ChildProcess child(River(dir.path(), {"2", "HEAD"}, false, 64 * 1024));
  ASSERT_TRUE(child.Send("y"));
  ExpectFullDiskBuild(dir, child.Wait(kHangMs), before);
}

// An information block larger than the output's stream buffer (which is the file system's
// block size) is written out while it is made: a disk that is full by then fails the build
// there, with the final line, before any bitmap is appended.
TEST(BuildOnFullDisk, AnInformationBlockThatCannotBeWrittenFailsTheBuild) {
  TempDir dir;
  struct stat info;
  ASSERT_EQ(stat(dir.path().c_str(), &info), 0);
  if (info.st_blksize > 4096) GTEST_SKIP() << "the stream buffer would hold the whole block";
  auto files = BuildInputs();
  files["HEAD.HED"] = MakeHeader(Bytes(2900, 'N'), std::vector<uint32_t>(30, 5000));
  WriteAll(dir, files);
  dir.Write("HEAD.AVB", kOldAvb);
  const std::set<std::string> before = Names(dir);
  ChildProcess child(River(dir.path(), {"2", "HEAD"}, false, 1000));
  ASSERT_TRUE(child.Send("y"));
  const RunResult run = child.Wait(kHangMs);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, std::string(kQuestion) + "\n" + kFinalFailure);
  EXPECT_EQ(dir.Read("HEAD.AVB"), kOldAvb);
  EXPECT_TRUE(TempFilesIn(dir.path()).empty());
  EXPECT_EQ(Names(dir), before);
}

// With SIGXFSZ at its default, the write past the limit ends the process by that signal; the
// temporary file goes with it.
TEST(BuildOnFullDisk, FileSizeLimitWithItsSignalKeepsTheOldAvb) {
  TempDir dir;
  WriteAll(dir, BuildInputs(100 * 1024));
  dir.Write("HEAD.AVB", kOldAvb);
  const std::set<std::string> before = Names(dir);
  ChildOptions options = River(dir.path(), {"2", "HEAD"}, false, 64 * 1024);
  options.fileSizeSignal = true;
  ChildProcess child(options);
  ASSERT_TRUE(child.Send("y"));
  const RunResult run = child.Wait(kHangMs);
  EXPECT_EQ(run.status, 128 + SIGXFSZ);
  EXPECT_TRUE(run.out == kQuestion || run.out == std::string(kQuestion) + "\n") << run.out;
  EXPECT_EQ(dir.Read("HEAD.AVB"), kOldAvb);
  EXPECT_EQ(Names(dir), before);
}

// Easy mode whose build fills the disk: both AVBs stay as they were and every side file that
// the splits wrote is still there, so the user can free space and build again.
TEST(BuildOnFullDisk, EasyModeKeepsBothAvbsAndTheSideFiles) {
  TempDir dir;
  AvbDescription head;
  head.icon = MakeBitmap(16, 16, 300, 'c');
  head.groups = {AvbGroup{MakeBitmap(64, 64, 40000, 'i'), MakeBitmap(64, 64, 700, 'm'), 1}};
  AvbDescription body;
  body.groups = {AvbGroup{MakeBitmap(64, 64, 40000, 'g'), MakeBitmap(64, 64, 500, 'k'), 1}};
  const Avb headAvb = MakeAvb(head);
  const Avb bodyAvb = MakeAvb(body);
  dir.Write("HEAD.avb", headAvb.bytes);
  dir.Write("BODY.avb", bodyAvb.bytes);
  ChildProcess child(River(dir.path(), {"5", "HEAD", "BODY"}, false, 60 * 1000));
  ASSERT_TRUE(child.Send("y"));
  const RunResult run = child.Wait(kHangMs);
  EXPECT_EQ(run.status, 255);
  const std::string tail = std::string(kQuestion) + "\nError : Can't write file.\n";
  ASSERT_GE(run.out.size(), tail.size()) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
  EXPECT_EQ(dir.Read("HEAD.avb"), headAvb.bytes);
  EXPECT_EQ(dir.Read("BODY.avb"), bodyAvb.bytes);
  EXPECT_EQ(Names(dir), (std::set<std::string>{"HEAD.avb", "BODY.avb", "HEAD.hed", "HEAD.bmp",
                                               "BODY.HED", "HDGRP_00.BMP", "HDMSKA00.BMP",
                                               "HDMSKB00.BMP", "BDGRP_00.BMP", "BDMSK_00.BMP"}));
}

// The last bytes of the new AVB stay in the output buffer until the file is closed, so a disk
// that fills just before the end is noticed only there; the old AVB must survive that too.
TEST(BuildOnFullDisk, FullAtTheCloseKeepsTheOldAvb) {
  TempDir dir;
  WriteAll(dir, BuildInputs());
  ASSERT_EQ(RunRiverIn(dir.path(), {"2", "HEAD"}).status, 0);
  const int64_t size = static_cast<int64_t>(dir.Read("HEAD.AVB").size());
  dir.Write("HEAD.AVB", kOldAvb);
  const std::set<std::string> before = Names(dir);
  ChildProcess child(River(dir.path(), {"2", "HEAD"}, false, size - 10));
  ASSERT_TRUE(child.Send("y"));
  const RunResult run = child.Wait(kHangMs);
  EXPECT_EQ(run.status, 255);
  // The final close has its own line, apart from the write error of a copy that ends the run.
  EXPECT_EQ(run.out,
            std::string(kQuestion) + "\nError : Can't finish writing HEAD.AVB.\n" + kFinalFailure);
  EXPECT_EQ(dir.Read("HEAD.AVB"), kOldAvb);
  EXPECT_EQ(Names(dir), before);
}

// ---------------------------------------------------------------------------------------------
// A stop and a continue while river waits to write its output: the write goes on afterwards, and
// nothing of the output is lost. The question, exactly as long as the pipe holds, fills it, so
// that the last lines wait in a write that nothing has taken from yet when the run is stopped
// and continued, which river's handler of SIGCONT sees. (SIGSTOP, since a group that no shell
// controls, as under a CI runner, never sees a SIGTSTP.)

TEST(StoppedRun, AWriteThatWaitsForAFullPipeGoesOnAfterAContinue) {
  const std::string tail = ".AVB has already existed. Over write ?(Y/N)";
  const size_t baseSize = 4096 - std::string("File ").size() - tail.size();
  TempDir dir;
  std::string folder;
  while (folder.size() + 5 + 201 < baseSize) {
    folder += std::string(200, 'f') + "/";
    dir.MakeDir(folder);
  }
  folder += std::string(baseSize - 4 - folder.size() - 1, 'g') + "/";
  dir.MakeDir(folder);
  const std::string base = folder + "HEAD";
  ASSERT_EQ(base.size(), baseSize);
  for (const auto& [name, bytes] : BuildInputs()) dir.Write(folder + name, bytes);
  dir.Write(folder + "HEAD.AVB", kOldAvb);

  ChildOptions options = River(dir.path(), {"2", base});
  options.outputPipeSize = 4096;
  options.ownProcessGroup = true;  // stopped by SIGTSTP also where the test leads its session
  ChildProcess child(options);
  ASSERT_TRUE(child.Send("y"));
  child.CloseInput();
  // Waits until the run writes into the full pipe, once the new AVB is in place.
  const std::string syscall = "/proc/" + std::to_string(child.pid()) + "/syscall";
  const std::string writing = std::to_string(SYS_write) + " ";
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
  bool blocked = false;
  while (!blocked && std::chrono::steady_clock::now() < end) {
    if (ReadFile(syscall).rfind(writing, 0) == 0 && dir.Read(folder + "HEAD.AVB") != kOldAvb) {
      blocked = true;
    } else {
      usleep(1000);
    }
  }
  ASSERT_TRUE(blocked) << "the run never waited to write: " << ReadFile(syscall);
  // Stopped and continued while it waits, three times over; the stop is seen in /proc, since
  // waiting for it through the child would take in what the run wrote.
  const std::string stat = "/proc/" + std::to_string(child.pid()) + "/stat";
  auto stopped = [&stat] {
    const std::string line = ReadFile(stat);
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && line.compare(paren, 4, ") T ") == 0;
  };
  for (int round = 0; round < 3 && ReadFile(syscall).rfind(writing, 0) == 0; ++round) {
    child.Signal(SIGSTOP);
    while (!stopped() && std::chrono::steady_clock::now() < end) usleep(1000);
    ASSERT_TRUE(stopped()) << ReadFile(stat);
    child.Signal(SIGCONT);
    while (stopped() && std::chrono::steady_clock::now() < end) usleep(1000);
  }
  const RunResult run = child.Wait(kHangMs);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "File " + base + tail + "\nCompleted.\n");
}

// ---------------------------------------------------------------------------------------------
// A directory where a file should be.

TEST(DirectoryInPlaceOfAFile, SplitNamesTheFile) {
  const struct {
    const char* directory;
    const char* mode;
    const char* tail;  // the end of the output
  } cases[] = {
      {"X.avb", "0", "Can't open X.AVB file.\n"},
      {"X.hed", "0", "Error : X.hed is a folder, where a file belongs.\nfile X.hed write error.\n"},
      {"BODY.HED", "1",
       "Error : BODY.HED is a folder, where a file belongs.\nfile BODY.HED write error.\n"},
      {"X.bmp", "0", "Icon BMP : 300 bytes.\nError : X.bmp is a folder, where a file belongs.\n"},
      {"HDGRP_00.BMP", "0",
       "Error : HDGRP_00.BMP is a folder, where a file belongs.\n-2 HDGRP_00.BMP Write Error.\n"},
      {"BDMSK_00.BMP", "1",
       "Error : BDMSK_00.BMP is a folder, where a file belongs.\n-2 BDMSK_00.BMP Write Error.\n"},
  };
  const Avb avb = HeadAvb();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    TempDir dir;
    if (std::string(c.directory) != "X.avb") dir.Write("X.avb", avb.bytes);
    dir.MakeDir(c.directory);
    const RunResult run = RunRiverIn(dir.path(), {c.mode, "X"});
    EXPECT_EQ(run.status, 255);
    const std::string tail = std::string(c.tail) + "Error occurred. Program terminated.\n";
    ASSERT_GE(run.out.size(), tail.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    EXPECT_TRUE(dir.Has(std::string(c.directory) + "/"));
    if (dir.Has("X.avb/")) continue;
    EXPECT_EQ(dir.Read("X.avb"), avb.bytes);
  }
}

TEST(DirectoryInPlaceOfAFile, BuildKeepsTheOldAvb) {
  const struct {
    const char* directory;
    const char* after;  // what follows the answered question
  } cases[] = {
      {"HEAD.HED",
       "Error : HEAD.HED is a folder, where a file belongs.\nError occurred. Program "
       "terminated.\n"},
      {"BODY.HED",
       "Error : BODY.HED is a folder, where a file belongs.\nError occurred. Program "
       "terminated.\n"},
      {"HEAD.BMP",
       "Error : HEAD.BMP is a folder, where a file belongs.\nError : File HEAD.BMP can't open.\n"},
      {"HDGRP_00.BMP",
       "Error : HDGRP_00.BMP is a folder, where a file belongs.\n"
       "Error : File HDGRP_00.BMP can't open.\n"},
      {"HDMSKB00.BMP",
       "Error : HDMSKB00.BMP is a folder, where a file belongs.\n"
       "Error : File HDMSKB00.BMP can't open.\n"},
      {"BDMSK_00.BMP",
       "Error : BDMSK_00.BMP is a folder, where a file belongs.\n"
       "Error : File BDMSK_00.BMP can't open.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    TempDir dir;
    auto files = BuildInputs();
    files.erase(c.directory);
    WriteAll(dir, files);
    dir.MakeDir(c.directory);
    dir.Write("HEAD.AVB", kOldAvb);
    const std::set<std::string> before = Names(dir);
    const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"}, "y");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, std::string(kQuestion) + "\n" + c.after);
    EXPECT_EQ(dir.Read("HEAD.AVB"), kOldAvb);
    EXPECT_EQ(Names(dir), before);
  }
}

TEST(DirectoryInPlaceOfAFile, BuildAsksAndDoesNotReplaceADirectoryOutput) {
  TempDir dir;
  WriteAll(dir, BuildInputs());
  dir.MakeDir("HEAD.AVB");
  dir.Write("HEAD.AVB/inside", kOldAvb);
  const std::set<std::string> before = Names(dir);
  const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"}, "y");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out,
            std::string(kQuestion) + "\nError : Can't replace HEAD.AVB.\n" + kFinalFailure);
  EXPECT_EQ(dir.Read("HEAD.AVB/inside"), kOldAvb);
  EXPECT_EQ(Names(dir), before);  // no temporary file, every side file kept
}

// ---------------------------------------------------------------------------------------------
// An input that is no regular file (a FIFO, a device): river never waits on one, but takes it for
// a file that cannot be opened, with that file's usual message, at once.

TEST(SpecialInput, IsAFileThatCannotBeOpened) {
  const Avb avb = HeadAvb();
  const struct {
    const char* name;
    const char* mode;   // "0" splits X, "2" builds HEAD
    const char* after;  // what the run prints after the question or the split's first lines
  } cases[] = {
      {"X.avb", "0", "Can't open X.AVB file.\n"},
      {"HEAD.HED", "2", "Error : File HEAD.HED can't read.\n"},
      {"BODY.HED", "2", "Error : File BODY.HED can't read.\n"},
      {"HEAD.BMP", "2", "Error : File HEAD.BMP can't open.\n"},
      {"HDGRP_00.BMP", "2", "Error : File HDGRP_00.BMP can't open.\n"},
      {"HDMSKA00.BMP", "2", "Error : File HDMSKA00.BMP can't open.\n"},
      {"BDMSK_00.BMP", "2", "Error : File BDMSK_00.BMP can't open.\n"},
  };
  for (const auto& c : cases) {
    for (const bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (fifo ? " a FIFO" : " a link to /dev/zero"));
      TempDir dir;
      const bool split = std::string(c.mode) == "0";
      if (!split) {
        auto files = BuildInputs();
        files.erase(c.name);
        WriteAll(dir, files);
        dir.Write("HEAD.AVB", kOldAvb);
      }
      if (fifo) {
        ASSERT_EQ(mkfifo((dir / c.name).c_str(), 0644), 0);
      } else {
        ASSERT_EQ(symlink("/dev/zero", (dir / c.name).c_str()), 0);
      }
      const std::set<std::string> before = Names(dir);
      ChildProcess child(River(dir.path(), {c.mode, split ? "X" : "HEAD"}));
      // A split asks nothing and may have ended before an answer could reach it.
      if (!split) {
        ASSERT_TRUE(child.Send("y"));
      }
      child.CloseInput();
      // A FIFO that were opened would hold the run here until the timeout kills it.
      const RunResult run = child.Wait(kHangMs);
      EXPECT_EQ(run.status, 255);
      const std::string lead = split ? "" : std::string(kQuestion) + "\n";
      // A split and a header file fail with the final line; a bitmap ends the run at once.
      const bool returns = split || std::string(c.name).find(".HED") != std::string::npos;
      EXPECT_EQ(run.out, lead + c.after + (returns ? kFinalFailure : ""));
      EXPECT_EQ(Names(dir), before);
      if (!split) {
        EXPECT_EQ(dir.Read("HEAD.AVB"), kOldAvb);
      }
    }
  }
}

}  // namespace
}  // namespace river::test

// The replace of an existing output, run end to end: the question is asked for whatever entry
// has the output's name, readable or not, and never blocks on it; the new AVB takes the old
// one's permission bits and owner; the directory is synced after the rename, before easy mode
// deletes its side files. Cases that need another user run river as an unprivileged one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/temp_file.h"
#include "support/avb_fixture.h"
#include "support/read_hold.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

const char kQuestion[] = "File HEAD.AVB has already existed. Over write ?(Y/N)";
const Bytes kOldAvb = Pattern(3000, 0x6b);
constexpr int kNobody = 65534;

// Everything `river 2 HEAD` reads, readable by anyone.
void WriteInputs(const TempDir& dir) {
  for (const auto& [name, bytes] : BuildInputs()) {
    dir.Write(name, bytes);
    chmod((dir / name).c_str(), 0644);
  }
}

// What `river 2 HEAD` builds from WriteInputs.
Bytes NewAvb() {
  TempDir dir;
  WriteInputs(dir);
  const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"});
  if (run.status != 0) ADD_FAILURE() << "the reference build failed: " << run.out;
  return dir.Read("HEAD.AVB");
}

// Each file's name, size and a hash of its bytes: short enough to show when they differ.
std::vector<std::string> Summary(const std::map<std::string, Bytes>& files) {
  std::vector<std::string> lines;
  for (const auto& [name, bytes] : files) {
    const size_t hash = std::hash<std::string>()(bytes);
    lines.push_back(name + " " + std::to_string(bytes.size()) + " " + std::to_string(hash));
  }
  return lines;
}

// The user that river runs as in these tests: a root test drops to nobody, any other runs as
// itself, which already cannot read what it is denied. Empty `why` when one can be had.
struct Runner {
  int userId = -1;  // -1: the test's own
  std::string why;  // why no unprivileged user can be had
};

Runner UnprivilegedRunner() {
  if (geteuid() != 0) return Runner{};
  const pid_t pid = fork();
  if (pid == 0) _exit(setgid(kNobody) == 0 && setuid(kNobody) == 0 ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Runner{-1, "this root process cannot drop to uid 65534"};
  }
  return Runner{kNobody, ""};
}

// A directory the runner owns, so that it may create and rename files in it.
void GiveTo(const TempDir& dir, const Runner& runner) {
  if (runner.userId >= 0) {
    ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
  }
}

ChildOptions River(const TempDir& dir, const Runner& runner) {
  ChildOptions options{dir.path(), {RiverBinary(), "2", "HEAD"}};
  options.userId = runner.userId;
  return options;
}

struct EntryKind {
  const char* what;
  bool otherOwner;  // the entry belongs to a user other than the runner (a root test only)
  int newMode;      // the permission bits a new AVB in its place has; -1: those of any new file
  std::function<void(const TempDir&, const std::string&, const Runner&)> make;
};

const EntryKind kEntries[] = {
    {"another user's 0600 file", true, 0600,
     [](const TempDir& dir, const std::string& name, const Runner&) {
       dir.Write(name, kOldAvb);
       chmod((dir / name).c_str(), 0600);
     }},
    {"a file of mode 000", false, 0,
     [](const TempDir& dir, const std::string& name, const Runner& runner) {
       dir.Write(name, kOldAvb);
       if (runner.userId >= 0) chown((dir / name).c_str(), kNobody, kNobody);
       chmod((dir / name).c_str(), 0);
     }},
    // Its target's bits are no entry's of this name: the new file takes those of any new file.
    {"a symlink to a file of mode 0604 elsewhere", false, -1,
     [](const TempDir& dir, const std::string& name, const Runner&) {
       static const TempDir elsewhere;
       chmod(elsewhere.path().c_str(), 0755);
       elsewhere.Write("linked.avb", kOldAvb);
       chmod((elsewhere / "linked.avb").c_str(), 0604);
       symlink((elsewhere / "linked.avb").c_str(), (dir / name).c_str());
     }},
    {"a dangling symlink", false, -1,
     [](const TempDir& dir, const std::string& name, const Runner&) {
       symlink("nowhere.avb", (dir / name).c_str());
     }},
    {"a symlink loop", false, -1,
     [](const TempDir& dir, const std::string& name, const Runner&) {
       symlink(name.c_str(), (dir / name).c_str());
     }},
    {"a FIFO", false, -1,
     [](const TempDir& dir, const std::string& name, const Runner&) {
       mkfifo((dir / name).c_str(), 0640);
     }},
};

// What lstat and readlink tell of an entry, to see that it was not touched.
std::string Describe(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return "missing";
  std::string text = std::to_string(info.st_ino) + " " + std::to_string(info.st_mode) + " " +
                     std::to_string(info.st_uid) + " " + std::to_string(info.st_size);
  char target[256];
  const ssize_t n = readlink(path.c_str(), target, sizeof target);
  if (n > 0) text += " -> " + std::string(target, static_cast<size_t>(n));
  return text;
}

// Runs each entry kind under the output's composed name and under another letter case, giving
// `answer` (and then the end of the input) to the question; `check` sees each finished run.
void ForEachEntry(const std::string& answer,
                  const std::function<void(const EntryKind&, const TempDir&, const std::string&,
                                           const std::string&, const RunResult&)>& check) {
  const Runner runner = UnprivilegedRunner();
  if (!runner.why.empty()) GTEST_SKIP() << runner.why;
  for (const EntryKind& kind : kEntries) {
    if (kind.otherOwner && runner.userId < 0) {
      std::printf("[ SKIPPED  ] %s: only root can leave a file of another user here\n", kind.what);
      continue;
    }
    for (const std::string name : {"HEAD.AVB", "head.avb"}) {
      SCOPED_TRACE(std::string(kind.what) + " named " + name);
      TempDir dir;
      WriteInputs(dir);
      GiveTo(dir, runner);
      kind.make(dir, name, runner);
      const std::string before = Describe(dir / name);
      ChildProcess child(River(dir, runner));
      ASSERT_TRUE(child.Send(answer));
      child.CloseInput();
      // A FIFO that were opened would hold the run here until the timeout kills it.
      const RunResult run = child.Wait(kHangMs);
      check(kind, dir, name, before, run);
    }
  }
}

TEST(QuestionForAnyEntry, ANoKeepsWhatCannotBeRead) {
  ForEachEntry("", [](const EntryKind&, const TempDir& dir, const std::string& name,
                      const std::string& before, const RunResult& run) {
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, std::string(kQuestion) + "\nProgram terminated.\n");
    EXPECT_EQ(Describe(dir / name), before);
    EXPECT_TRUE(TempFilesIn(dir.path()).empty());
  });
}

TEST(QuestionForAnyEntry, AYesPutsTheNewAvbInItsPlace) {
  const Bytes built = NewAvb();
  const mode_t mask = umask(0);
  umask(mask);  // the child takes the test's mask
  ForEachEntry(
      "y", [&built, mask](const EntryKind& kind, const TempDir& dir, const std::string& name,
                          const std::string&, const RunResult& run) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, std::string(kQuestion) + "\nCompleted.\n");
        struct stat info;
        ASSERT_EQ(lstat((dir / name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // A link or a FIFO hands on no permission bits of its own (a link's are 0777).
        EXPECT_EQ(info.st_mode & 07777,
                  kind.newMode < 0 ? 0666 & ~mask : static_cast<mode_t>(kind.newMode));
        // It took the old file's bits, which may deny this test reading it.
        if (geteuid() != 0) chmod((dir / name).c_str(), info.st_mode | 0400);
        EXPECT_EQ(dir.Read(name), built);
        EXPECT_EQ(dir.Names().size(), 9u);  // the eight inputs and the new AVB, under its old name
        EXPECT_TRUE(TempFilesIn(dir.path()).empty());
      });
}

// A folder the runner cannot write: no temporary file can be made, and the build says so with
// the output's path and ends as every failed build does, with status 255 and the folder as it
// was, whether or not an old AVB was there to replace.
TEST(UnwritableFolder, ABuildSaysItCannotCreateTheOutputAndChangesNothing) {
  const Runner runner = UnprivilegedRunner();
  if (!runner.why.empty()) GTEST_SKIP() << runner.why;
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old);
    TempDir dir;
    WriteInputs(dir);
    if (old) {
      dir.Write("HEAD.AVB", kOldAvb);
      chmod((dir / "HEAD.AVB").c_str(), 0644);
    }
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    const auto before = dir.Files();
    ChildProcess child(River(dir, runner));
    ASSERT_TRUE(child.Send("y"));
    child.CloseInput();
    const RunResult run = child.Wait(kHangMs);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, std::string(old ? std::string(kQuestion) + "\n" : "") +
                           "Error : Can't create HEAD.AVB.\nError occurred. Program terminated.\n");
    EXPECT_EQ(Summary(dir.Files()), Summary(before));
  }
}

// A header file that is there but may not be read (mode 0000) says so, where one that is not
// there at all fails with the final line alone, as the build always has; nothing changes.
TEST(UnreadableFile, AHeaderFileThatCannotBeReadSaysSo) {
  const Runner runner = UnprivilegedRunner();
  if (!runner.why.empty()) GTEST_SKIP() << runner.why;
  const std::string failed = "Error occurred. Program terminated.\n";
  const struct {
    const char* name;
    bool missing;
    std::string out;
  } cases[] = {
      {"HEAD.HED", false, "Error : File HEAD.HED can't read.\n" + failed},
      {"BODY.HED", false, "Error : File BODY.HED can't read.\n" + failed},
      {"HEAD.HED", true, failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.missing ? " missing" : " of mode 0000"));
    TempDir dir;
    WriteInputs(dir);
    if (c.missing) {
      std::remove((dir / c.name).c_str());
    } else {
      ASSERT_EQ(chmod((dir / c.name).c_str(), 0), 0);
    }
    GiveTo(dir, runner);
    const auto before = dir.Files();
    ChildProcess child(River(dir, runner));
    child.CloseInput();
    const RunResult run = child.Wait(kHangMs);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(Summary(dir.Files()), Summary(before));
  }
}

// A split whose header file cannot be written where the runner may not write: a folder of mode
// 0555, where no temporary file can be made, or a sticky folder where the header file is another
// user's, which no rename may replace. The split says which before its own line, and nothing
// changes.
TEST(UnwritableFolder, ASplitSaysWhyItCannotWriteTheHeaderFile) {
  const Runner runner = UnprivilegedRunner();
  if (!runner.why.empty()) GTEST_SKIP() << runner.why;
  const Avb head = MakeAvb(
      AvbDescription().Icon(MakeBitmap(16, 16, 300, 'c')).Group(MakeBitmap(8, 8, 90, 'i'), "m"));
  const std::string lines =
      "Type : 9\nInformation block : " + std::to_string(head.infoBlockSize) + " bytes.\n";
  const struct {
    const char* what;
    mode_t mode;
    bool othersHeader;
    std::string out;
  } cases[] = {
      {"a folder of mode 0555", 0555, false,
       lines + "Error : Can't create X.hed.\nfile X.hed write error.\n"},
      {"a sticky folder with another user's header file", 01777, true,
       lines + "Error : Can't replace X.hed.\nfile X.hed write error.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.othersHeader && runner.userId < 0) continue;  // only root has another user's file
    TempDir dir;
    dir.Write("X.avb", head.bytes);
    chmod((dir / "X.avb").c_str(), 0644);
    if (c.othersHeader) {
      dir.Write("X.hed", "another user's file");
      chmod((dir / "X.hed").c_str(), 0644);
    } else {
      GiveTo(dir, runner);
    }
    const auto before = dir.Files();
    ASSERT_EQ(chmod(dir.path().c_str(), c.mode), 0);
    ChildOptions options{dir.path(), {RiverBinary(), "0", "X"}};
    options.userId = runner.userId;
    ChildProcess child(options);
    child.CloseInput();
    const RunResult run = child.Wait(kHangMs);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, c.out + "Error occurred. Program terminated.\n");
    EXPECT_EQ(Summary(dir.Files()), Summary(before));
  }
}

// A folder the runner may write but not read (mode 0333): a name that is not there as written
// cannot be looked for in another letter case, so river refuses it with one line before it
// writes anything (a split looks at every side file's name before it rewrites the first), instead
// of making a second file whose name differs only in case. Where every name is there as written, no
// listing is needed and the run succeeds: the new AVB is complete and in place, and its folder,
// which cannot be opened to be synced, does not fail the build.
const Avb kTwoGroupHead = MakeAvb(AvbDescription()
                                      .Icon(MakeBitmap(16, 16, 300, 'c'))
                                      .Group(MakeBitmap(8, 8, 90, 'i'), MakeBitmap(8, 8, 60, 'm'))
                                      .Group(MakeBitmap(8, 8, 80, 'j'), MakeBitmap(8, 8, 70, 'n')));

TEST(UnreadableFolder, ANameThatNeedsAListingIsRefusedBeforeAnythingIsWritten) {
  const Runner runner = UnprivilegedRunner();
  if (!runner.why.empty()) GTEST_SKIP() << runner.why;
  const Avb head = MakeAvb(
      AvbDescription().Icon(MakeBitmap(16, 16, 300, 'c')).Group(MakeBitmap(8, 8, 90, 'i'), "m"));
  const std::string unlisted = " to look for it in any letter case.\n";
  const std::string failed = "Error occurred. Program terminated.\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::function<void(const TempDir&)> make;
    std::string out;
  } cases[] = {
      {"a build whose output is there only in another case",
       {"2", "head"},
       [](const TempDir& dir) {
         WriteInputs(dir);
         dir.Write("head.avb", kOldAvb);
         rename((dir / "HEAD.HED").c_str(), (dir / "head.HED").c_str());
       },
       "Error : Can't read the folder of head.AVB" + unlisted + failed},
      {"a build whose body header file is there only in another case",
       {"2", "HEAD"},
       [](const TempDir& dir) {
         WriteInputs(dir);
         dir.Write("HEAD.AVB", kOldAvb);
         rename((dir / "BODY.HED").c_str(), (dir / "body.hed").c_str());
       },
       std::string(kQuestion) + "\nError : Can't read the folder of BODY.HED" + unlisted + failed},
      {"a split whose header file is not there",
       {"0", "X"},
       [&head](const TempDir& dir) { dir.Write("X.avb", head.bytes); },
       "Type : 9\nInformation block : " + std::to_string(head.infoBlockSize) +
           " bytes.\nError : Can't read the folder of X.hed" + unlisted +
           "file X.hed write error.\n" + failed},
      {"a split whose first files are there, but not a later group's",
       {"0", "X"},
       [](const TempDir& dir) {
         dir.Write("X.avb", kTwoGroupHead.bytes);
         for (const char* name :
              {"X.hed", "X.bmp", "HDGRP_00.BMP", "HDMSKA00.BMP", "HDMSKB00.BMP", "HDGRP_01.BMP"}) {
           dir.Write(name, "old side file");
         }
       },
       "Type : 9\nInformation block : " + std::to_string(kTwoGroupHead.infoBlockSize) +
           " bytes.\nError : Can't read the folder of HDMSKA01.BMP" + unlisted +
           "file X.hed write error.\n" + failed},
      {"a split whose AVB is there only in another case",
       {"0", "x"},
       [&head](const TempDir& dir) { dir.Write("X.avb", head.bytes); },
       "Error : Can't read the folder of x.avb" + unlisted + "Can't open x.AVB file.\n" + failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir);
    for (const std::string& name : dir.Names()) chmod((dir / name).c_str(), 0644);
    GiveTo(dir, runner);
    const auto before = dir.Files();
    ASSERT_EQ(chmod(dir.path().c_str(), 0333), 0);
    ChildOptions options{dir.path(), {RiverBinary()}};
    options.command.insert(options.command.end(), c.args.begin(), c.args.end());
    options.userId = runner.userId;
    ChildProcess child(options);
    ASSERT_TRUE(child.Send("y"));
    child.CloseInput();
    const RunResult run = child.Wait(kHangMs);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(Summary(dir.Files()), Summary(before));
  }
  // Every name there as written: the old AVB is replaced, with status 0.
  TempDir dir;
  WriteInputs(dir);
  dir.Write("HEAD.AVB", kOldAvb);
  chmod((dir / "HEAD.AVB").c_str(), 0644);
  GiveTo(dir, runner);
  ASSERT_EQ(chmod(dir.path().c_str(), 0333), 0);
  ChildProcess child(River(dir, runner));
  ASSERT_TRUE(child.Send("y"));
  child.CloseInput();
  const RunResult run = child.Wait(kHangMs);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kQuestion) + "\nCompleted.\n");
  EXPECT_EQ(dir.Read("HEAD.AVB"), NewAvb());
  EXPECT_TRUE(TempFilesIn(dir.path()).empty());
}

// ---------------------------------------------------------------------------------------------
// A split's side files: whatever entry already has a side file's name is replaced as an entry,
// never written through and never followed, so neither the AVB that is split nor a file outside
// its folder changes, and a FIFO does not hold the split. The AVB lies in work/ beside lib/.

const Avb kSplitHead = MakeAvb(AvbDescription()
                                   .Icon(MakeBitmap(16, 16, 300, 'c'))
                                   .Group(MakeBitmap(8, 8, 5000, 'i'), MakeBitmap(8, 8, 60, 'm'))
                                   .Group(MakeBitmap(8, 8, 90, 'j'), MakeBitmap(8, 8, 70, 'n')));
const Avb kSplitBody =
    MakeAvb(AvbDescription().Group(MakeBitmap(8, 8, 90, 'g'), MakeBitmap(8, 8, 5000, 'k')));

// A split of X in work/ on a clean folder with lib/art.bmp beside it: what it prints, and
// everything below the test's folder afterwards.
struct SplitResult {
  std::string out;
  std::map<std::string, Bytes> files;
};

// `work` is top/work.
void MakeSplitFolder(const TempDir& top, const TempDir& work, bool body) {
  top.MakeDir("lib");
  top.Write("lib/art.bmp", "art");
  work.Write("X.avb", body ? kSplitBody.bytes : kSplitHead.bytes);
  chmod((work / "X.avb").c_str(), 0644);
}

SplitResult SplitReference(bool body) {
  TempDir top;
  const TempDir work(top / "work");
  MakeSplitFolder(top, work, body);
  const RunResult run = RunRiverIn(top / "work", {body ? "1" : "0", "X"});
  if (run.status != 0) ADD_FAILURE() << "the reference split failed: " << run.out;
  return SplitResult{run.out, top.Files()};
}

TEST(SplitSideFiles, ReplaceWhateverEntryHasTheirName) {
  const Runner runner = UnprivilegedRunner();
  if (!runner.why.empty()) GTEST_SKIP() << runner.why;
  const SplitResult references[] = {SplitReference(false), SplitReference(true)};
  // Entries that only the AVB's own folder gives: links to the AVB and beyond the folder.
  std::vector<EntryKind> kinds(std::begin(kEntries), std::end(kEntries));
  kinds.push_back({"a symlink to the AVB", false, -1,
                   [](const TempDir& dir, const std::string& name, const Runner&) {
                     symlink("X.avb", (dir / name).c_str());
                   }});
  kinds.push_back({"a hard link of the AVB", false, -1,
                   [](const TempDir& dir, const std::string& name, const Runner&) {
                     link((dir / "X.avb").c_str(), (dir / name).c_str());
                   }});
  kinds.push_back({"a symlink out of the folder", false, -1,
                   [](const TempDir& dir, const std::string& name, const Runner&) {
                     symlink("../lib/art.bmp", (dir / name).c_str());
                   }});
  const struct {
    const char* name;  // in the split's spelling or in another letter case
    const char* split;
    bool body;
  } places[] = {{"X.hed", "X.hed", false},
                {"x.HED", "X.hed", false},
                {"X.bmp", "X.bmp", false},
                {"HDGRP_00.BMP", "HDGRP_00.BMP", false},
                {"hdmska00.bmp", "HDMSKA00.BMP", false},
                {"HDMSKB01.BMP", "HDMSKB01.BMP", false},
                {"BODY.HED", "BODY.HED", true},
                {"BDGRP_00.BMP", "BDGRP_00.BMP", true},
                {"BDMSK_00.BMP", "BDMSK_00.BMP", true}};
  for (const EntryKind& kind : kinds) {
    if (kind.otherOwner && runner.userId < 0) continue;
    for (const auto& place : places) {
      SCOPED_TRACE(std::string(kind.what) + " named " + place.name);
      const SplitResult& reference = references[place.body ? 1 : 0];
      TempDir top;
      chmod(top.path().c_str(), 0755);  // the runner passes through it
      const TempDir dir(top / "work");
      MakeSplitFolder(top, dir, place.body);
      GiveTo(dir, runner);
      kind.make(dir, place.name, runner);
      ChildOptions options{dir.path(), {RiverBinary(), place.body ? "1" : "0", "X"}};
      options.userId = runner.userId;
      ChildProcess child(options);
      // A FIFO that were written through would hold the split here until the timeout kills it.
      const RunResult run = child.Wait(kHangMs);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, reference.out);
      // The replaced entry keeps its name and is now a file of its own, as the split writes it.
      struct stat info;
      ASSERT_EQ(lstat((dir / place.name).c_str(), &info), 0);
      EXPECT_TRUE(S_ISREG(info.st_mode));
      EXPECT_EQ(info.st_nlink, 1u);
      std::map<std::string, Bytes> expected = reference.files;
      expected.erase(std::string("work/") + place.split);
      expected[std::string("work/") + place.name] =
          reference.files.at(std::string("work/") + place.split);
      if (geteuid() != 0) chmod((dir / place.name).c_str(), info.st_mode | 0400);
      EXPECT_EQ(Summary(top.Files()), Summary(expected));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// What the new AVB takes over from the old one. The build is held at its first read of the icon,
// with its temporary file made, so that the file can be looked at meanwhile.

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

// Runs `river 2 HEAD` held at its first read of the icon, which comes after it has made its
// temporary file and set its mode and owner; `whileHeld` sees the directory meanwhile. Returns
// the run, or sets `why` when no read can be held here.
RunResult BuildHeldAtTheIcon(const TempDir& dir, const std::function<void()>& whileHeld,
                             std::string* why) {
  ReadHold hold(dir / "HEAD.BMP");
  *why = hold.why();
  if (!why->empty()) return RunResult{};
  ChildProcess child({dir.path(), {RiverBinary(), "2", "HEAD"}});
  if (!child.Send("y")) return RunResult{};
  child.CloseInput();
  if (hold.WaitForRead(kHangMs)) whileHeld();
  hold.Release();
  return child.Wait(kHangMs);
}

TEST(ReplacedAvb, KeepsItsPermissionBitsFromTheFirstByte) {
  for (const mode_t mode : {0600, 0640, 0644, 0444, 0604}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    WriteInputs(dir);
    dir.Write("HEAD.AVB", kOldAvb);
    ASSERT_EQ(chmod((dir / "HEAD.AVB").c_str(), mode), 0);
    std::string why;
    bool held = false;
    const RunResult run = BuildHeldAtTheIcon(
        dir,
        [&dir, &held, mode] {
          held = true;
          const std::vector<std::string> temps = TempFilesIn(dir.path());
          ASSERT_EQ(temps.size(), 1u);
          EXPECT_EQ(ModeOf(dir / temps[0]), mode) << "while it is written";
        },
        &why);
    if (!why.empty()) GTEST_SKIP() << why;
    EXPECT_TRUE(held);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ModeOf(dir / "HEAD.AVB"), mode);
    EXPECT_NE(dir.Read("HEAD.AVB"), kOldAvb);
  }
}

TEST(ReplacedAvb, KeepsItsOwnerAndGroupWhenRootConverts) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give the new file to another user";
  TempDir dir;
  WriteInputs(dir);
  dir.Write("HEAD.AVB", kOldAvb);
  ASSERT_EQ(chown((dir / "HEAD.AVB").c_str(), 1234, 1235), 0);
  ASSERT_EQ(chmod((dir / "HEAD.AVB").c_str(), 0640), 0);
  std::string why;
  bool held = false;
  const RunResult run = BuildHeldAtTheIcon(
      dir,
      [&dir, &held] {
        held = true;
        const std::vector<std::string> temps = TempFilesIn(dir.path());
        ASSERT_EQ(temps.size(), 1u);
        struct stat info;
        ASSERT_EQ(lstat((dir / temps[0]).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 1234u) << "while it is written";
      },
      &why);
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_TRUE(held);
  EXPECT_EQ(run.status, 0) << run.out;
  struct stat info;
  ASSERT_EQ(lstat((dir / "HEAD.AVB").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 1235u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A user who may not give the file away still passes it to the old file's group, being a member.
TEST(ReplacedAvb, KeepsItsGroupForAMemberOfIt) {
  const Runner runner = UnprivilegedRunner();
  if (runner.userId < 0) GTEST_SKIP() << "a user with a second group is made by a root test only";
  TempDir dir;
  WriteInputs(dir);
  GiveTo(dir, runner);
  dir.Write("HEAD.AVB", kOldAvb);
  ASSERT_EQ(chown((dir / "HEAD.AVB").c_str(), 0, 1235), 0);
  ASSERT_EQ(chmod((dir / "HEAD.AVB").c_str(), 0664), 0);
  ChildOptions options = River(dir, runner);
  options.extraGroupId = 1235;
  ChildProcess child(options);
  ASSERT_TRUE(child.Send("y"));
  child.CloseInput();
  const RunResult run = child.Wait(kHangMs);
  EXPECT_EQ(run.status, 0) << run.out;
  struct stat info;
  ASSERT_EQ(lstat((dir / "HEAD.AVB").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, static_cast<uid_t>(kNobody));
  EXPECT_EQ(info.st_gid, 1235u);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

TEST(NewAvb, GetsThePermissionsOfAnyNewFile) {
  for (const mode_t mask : {022, 027, 077}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    WriteInputs(dir);
    const mode_t old = umask(mask);  // the child takes the test's mask
    const RunResult run = RunRiverIn(dir.path(), {"2", "HEAD"});
    umask(old);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ModeOf(dir / "HEAD.AVB"), 0666 & ~mask);
  }
}

// ---------------------------------------------------------------------------------------------
// The rename made durable: seen through strace, the temporary file is synced before the rename,
// the directory after it, and only then does easy mode delete its side files.

TEST(DurableReplace, TheDirectoryIsSyncedAfterTheRenameBeforeSideFilesGo) {
  if (system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed or may not trace here";
  }
  TempDir dir;
  dir.Write("HEAD.avb", MakeAvb(AvbDescription()
                                    .Icon(MakeBitmap(16, 16, 300, 'c'))
                                    .Group(MakeBitmap(8, 8, 100, 'i'), MakeBitmap(8, 8, 60, 'm')))
                            .bytes);
  dir.Write(
      "BODY.avb",
      MakeAvb(AvbDescription().Group(MakeBitmap(8, 8, 90, 'g'), MakeBitmap(8, 8, 50, 'k'))).bytes);
  // LeakSanitizer cannot work under a tracer; the other sanitizers still do.
  if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr) {
    setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
  }
  TempDir logDir;
  const std::string log = logDir / "trace";
  ChildProcess child({dir.path(),
                      {"strace", "-f", "-qq", "-y", "-o", log, "-e",
                       "trace=fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat",
                       RiverBinary(), "5", "HEAD", "BODY"}});
  ASSERT_TRUE(child.Send("y"));
  child.CloseInput();
  const RunResult run = child.Wait(kHangMs);
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_EQ(dir.Names(), (std::vector<std::string>{"BODY.avb", "HEAD.avb"}));

  std::vector<std::string> calls;
  std::string all = ReadFile(log);
  for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    calls.push_back(all.substr(start, end - start));
  }
  char real[4096];
  ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
  const std::string dirSync = "fsync(";
  const std::string dirName = "<" + std::string(real) + ">)";
  auto first = [&calls](const std::function<bool(const std::string&)>& match) {
    for (size_t i = 0; i < calls.size(); ++i) {
      if (match(calls[i])) return static_cast<int>(i);
    }
    return -1;
  };
  const int tempSync = first([](const std::string& c) {
    return c.find("fsync(") != std::string::npos && c.find(kTempFilePrefix) != std::string::npos;
  });
  // The splits put their side files in place by renames too, but sync none of them.
  const int rename = first([](const std::string& c) {
    return c.find("rename") != std::string::npos && c.find(kTempFilePrefix) != std::string::npos &&
           c.find("HEAD.avb\")") != std::string::npos;
  });
  const auto tempSyncs = std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
    return c.find("fsync(") != std::string::npos && c.find(kTempFilePrefix) != std::string::npos;
  });
  const int directorySync = first([&](const std::string& c) {
    return c.find(dirSync) != std::string::npos && c.find(dirName) != std::string::npos;
  });
  const int firstDelete = first([](const std::string& c) {
    return c.find("unlink") != std::string::npos && c.find(kTempFilePrefix) == std::string::npos;
  });
  const std::string trace = "the calls:\n" + all;
  EXPECT_GE(tempSync, 0) << trace;
  EXPECT_EQ(tempSyncs, 1) << trace;
  EXPECT_GT(rename, tempSync) << trace;
  EXPECT_GT(directorySync, rename) << trace;
  EXPECT_GT(firstDelete, directorySync) << trace;
}

// The index, counted from 1, of the first close(2) of a file whose name holds `text`, in a trace
// of close calls made with -y; 0 when there is none.
int FirstCloseOf(const std::string& trace, const std::string& text) {
  int index = 0;
  for (size_t start = 0, end; (end = trace.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string call = trace.substr(start, end - start);
    if (call.rfind("close(", 0) != 0) continue;
    ++index;
    if (call.find(text) != std::string::npos) return index;
  }
  return 0;
}

// A sync or a close that fails while the new AVB is put in place fails the build, as a full disk
// does: the file's sync or its close before the rename keeps the old AVB; the folder's sync after
// the rename leaves the new AVB in place, which may not survive a crash. Either way the run says
// so and ends with status 255, and no temporary file is left. strace injects each error.
TEST(DurableReplace, AFailedSyncOrCloseFailsTheBuild) {
  if (system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed or may not trace here";
  }
  if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr) {
    setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
  }
  const Bytes built = NewAvb();
  // Which close is the output's, in a run like those below: the first of a file named as a
  // temporary file.
  int outputClose = 0;
  {
    TempDir dir;
    WriteInputs(dir);
    dir.Write("HEAD.AVB", kOldAvb);
    TempDir logDir;
    ChildProcess child({dir.path(),
                        {"strace", "-qq", "-y", "-o", logDir / "trace", "-e", "trace=close",
                         RiverBinary(), "2", "HEAD"}});
    ASSERT_TRUE(child.Send("y"));
    child.CloseInput();
    ASSERT_EQ(child.Wait(kHangMs).status, 0);
    outputClose = FirstCloseOf(ReadFile(logDir / "trace"), kTempFilePrefix);
    ASSERT_GT(outputClose, 0) << ReadFile(logDir / "trace");
  }
  const struct {
    const char* what;
    std::string inject;
    bool replaced;  // the new AVB is in place
  } cases[] = {
      {"the output's sync", "fsync:error=EIO:when=1", false},
      {"the folder's sync", "fsync:error=EIO:when=2", true},
      {"the output's close", "close:error=EIO:when=" + std::to_string(outputClose), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteInputs(dir);
    dir.Write("HEAD.AVB", kOldAvb);
    ChildProcess child({dir.path(),
                        {"strace", "-qq", "-o", "/dev/null", "-e", "trace=fsync,close", "-e",
                         "inject=" + c.inject, RiverBinary(), "2", "HEAD"}});
    ASSERT_TRUE(child.Send("y"));
    child.CloseInput();
    const RunResult run = child.Wait(kHangMs);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, std::string(kQuestion) +
                           "\nError : Can't finish writing HEAD.AVB.\n"
                           "Error occurred. Program terminated.\n");
    EXPECT_TRUE(dir.Read("HEAD.AVB") == (c.replaced ? built : kOldAvb));
    EXPECT_TRUE(TempFilesIn(dir.path()).empty());
    EXPECT_EQ(dir.Names().size(), 9u);
  }
}

// ---------------------------------------------------------------------------------------------
// The case-insensitive lookups of one run read each directory once, seen through strace as the
// reads that reach the directory's end: a split looks up each side file before it writes it, and
// the side files of a build all have names in another letter case than the ones river looks
// for, as do those of easy mode, whose two splits and build read it once each. The temporary
// files made beside them are announced to the listings.

TEST(NameListings, EachDirectoryIsReadOnceARun) {
  if (system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed or may not trace here";
  }
  if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr) {
    setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
  }
  const auto lowerCase = [](const TempDir& dir) {
    for (const std::string& name : dir.Names()) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ASSERT_EQ(std::rename((dir / name).c_str(), (dir / lower).c_str()), 0);
    }
  };
  const Bytes head = MakeAvb(AvbDescription()
                                 .Icon("I")
                                 .Group(MakeBitmap(8, 8, 40, 'i'), "m0")
                                 .Group(MakeBitmap(8, 8, 30, 'j'), "m1"))
                         .bytes;
  const Bytes body = MakeAvb(AvbDescription().Group(MakeBitmap(8, 8, 90, 'g'), "k")).bytes;
  for (const char* mode : {"0", "2", "5"}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    if (mode[0] == '0') {
      // The split looks up each side file it writes.
      dir.Write("HEAD.avb", head);
    } else if (mode[0] == '2') {
      WriteInputs(dir);
      lowerCase(dir);
    } else {
      // Easy mode over the side files of earlier splits, all in lower case: each of its three
      // stages reads the folder once.
      dir.Write("HEAD.avb", head);
      dir.Write("BODY.avb", body);
      ASSERT_EQ(RunRiverIn(dir.path(), {"0", "HEAD"}).status, 0);
      ASSERT_EQ(RunRiverIn(dir.path(), {"1", "BODY"}).status, 0);
      lowerCase(dir);
      ASSERT_EQ(std::rename((dir / "head.avb").c_str(), (dir / "HEAD.avb").c_str()), 0);
      ASSERT_EQ(std::rename((dir / "body.avb").c_str(), (dir / "BODY.avb").c_str()), 0);
    }
    TempDir logDir;
    const std::string log = logDir / "trace";
    std::vector<std::string> command{"strace",      "-f", "-qq", "-y",
                                     "-o",          log,  "-e",  "trace=getdents64",
                                     RiverBinary(), mode, "HEAD"};
    if (mode[0] == '5') command.push_back("BODY");
    ChildProcess child({dir.path(), command});
    ASSERT_TRUE(child.Send("y"));
    child.CloseInput();
    const RunResult run = child.Wait(kHangMs);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string all = ReadFile(log);
    int reads = 0;
    for (size_t at = all.find("= 0\n"); at != std::string::npos; at = all.find("= 0\n", at + 1)) {
      ++reads;
    }
    EXPECT_EQ(reads, mode[0] == '5' ? 3 : 1) << "the calls:\n" << all;
  }
}

}  // namespace
}  // namespace river::test

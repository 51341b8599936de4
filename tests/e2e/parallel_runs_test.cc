// Runs that share a folder: each locks the folders it uses before its first side file and keeps
// them until it ends, so that runs started together leave what they leave one after another. A
// run that finds a folder held says so once and waits; a holder that is killed releases it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

const char kWaitingHere[] = "Waiting for another river run in . ...\n";

AvbDescription FirstHead() {
  return AvbDescription()
      .Name("Smile")
      .Icon(MakeBitmap(16, 16, 120, 'c'))
      .Group(MakeBitmap(64, 64, 3000, 'h'), MakeBitmap(64, 64, 500, 'm'), 2)
      .Group(MakeBitmap(30, 30, 300, 'H'), MakeBitmap(30, 30, 100, 'M'));
}

// Another head with as many groups, so that the two runs write side files of the same names.
AvbDescription SecondHead() {
  return AvbDescription()
      .Name("Frown")
      .Icon(MakeBitmap(8, 8, 70, 'f'))
      .Group(MakeBitmap(40, 40, 2000, 'g'), MakeBitmap(40, 40, 400, 'n'))
      .Group(MakeBitmap(20, 20, 200, 'G'), MakeBitmap(20, 20, 90, 'N'), 3);
}

AvbDescription Body() {
  return AvbDescription()
      .Name("Figure")
      .Group(MakeBitmap(32, 80, 900, 'b'), MakeBitmap(32, 80, 90, 'k'), 2)
      .Group(MakeBitmap(32, 80, 800, 'B'), MakeBitmap(32, 80, 80, 'K'));
}

void WriteInputs(const TempDir& dir) {
  dir.Write("first.avb", MakeAvb(FirstHead()).bytes);
  dir.Write("second.avb", MakeAvb(SecondHead()).bytes);
  dir.Write("body.avb", MakeAvb(Body()).bytes);
}

std::unique_ptr<ChildProcess> StartRiver(const std::string& directory,
                                         const std::vector<std::string>& args) {
  ChildOptions options{directory, RiverCommand()};
  options.command.insert(options.command.end(), args.begin(), args.end());
  return std::make_unique<ChildProcess>(options);
}

RunResult Finish(ChildProcess& child) {
  RunResult run = child.Wait(kHangMs);
  if (WindowsBinary()) run.out = UnixLineEnds(run.out);
  return run;
}

std::string WithoutWaiting(const std::string& out) {
  const std::string line = kWaitingHere;
  return out.compare(0, line.size(), line) == 0 ? out.substr(line.size()) : out;
}

int Rounds() {
  if (const char* rounds = std::getenv("RIVER_PARALLEL_ROUNDS")) return std::atoi(rounds);
  // Each round starts sixteen programs; under an emulator such as wine, or under the sanitizers
  // (whose suite sets ASAN_OPTIONS), each start is slow, and fewer rounds show the same.
  if (std::getenv("RIVER_TEST_RUNNER") != nullptr) return 10;
  return std::getenv("ASAN_OPTIONS") != nullptr ? 40 : 300;
}

// Eight folders at once, each with two easy-mode runs on different heads and one body, started
// together round after round: every run ends, prints what it prints alone (after at most one
// line that it waited) and every folder holds what the two runs leave one after the other.
TEST(ParallelRuns, InOneFolderLeaveWhatTheyLeaveOneAfterAnother) {
  TempDir reference;
  WriteInputs(reference);
  const RunResult first = RunRiverIn(reference.path(), {"5", "first", "body"}, "y");
  const RunResult second = RunRiverIn(reference.path(), {"5", "second", "body"}, "y");
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(second.status, 0) << second.out;
  const Files expected = reference.Files();
  ASSERT_EQ(expected.size(), 3u);

  constexpr int kFolders = 8;
  const int rounds = Rounds();
  int waited = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (int f = 0; f < kFolders; ++f) {
      dirs.push_back(std::make_unique<TempDir>());
      WriteInputs(*dirs.back());
    }
    for (int f = 0; f < kFolders; ++f) {
      for (const char* head : {"first", "second"}) {
        runs.push_back(StartRiver(dirs[static_cast<size_t>(f)]->path(), {"5", head, "body"}));
      }
    }
    for (auto& run : runs) {
      ASSERT_TRUE(run->Send("y"));
      run->CloseInput();
    }
    for (size_t r = 0; r < runs.size(); ++r) {
      const RunResult run = Finish(*runs[r]);
      ASSERT_EQ(run.status, 0) << "round " << round << ", run " << r << ":\n" << run.out;
      const std::string& alone = r % 2 == 0 ? first.out : second.out;
      ASSERT_EQ(WithoutWaiting(run.out), alone) << "round " << round << ", run " << r;
      if (run.out != alone) ++waited;
    }
    for (const auto& dir : dirs) ASSERT_EQ(dir->Files(), expected) << "round " << round;
  }
  // The runs did overlap: far more than none of them found its folder held.
  EXPECT_GT(waited, 0);
}

// A run that holds the folder at the overwrite question keeps a second run waiting, with one
// line, before that one writes anything; whether the first ends by its answer or is killed, the
// second then runs as it would alone. So does a second run started without a standard input,
// whose lock then takes descriptor 0, and one whose base name begins with a space (which its
// side paths leave out, and its AVB's path keeps).
TEST(ParallelRuns, ASecondRunWaitsForTheFirstHoweverItEnds) {
  const struct {
    const char* what;
    const char* base;
    bool inputClosed;
  } waiters[] = {
      {"a split", "body", false},
      {"a split without a standard input", "body", true},
      {"a split of a base name beginning with a space", " body", false},
  };
  for (const auto& w : waiters) {
    if (w.inputClosed && WindowsBinary()) continue;  // descriptor 0 is a POSIX matter
    for (const bool kill : {false, true}) {
      SCOPED_TRACE(std::string(w.what) + (kill ? ", the first killed" : ", the first answered"));
      TempDir alone;
      WriteInputs(alone);
      alone.Write(" body.avb", MakeAvb(Body()).bytes);
      const RunResult split = RunRiverIn(alone.path(), {"1", w.base});
      ASSERT_EQ(split.status, 0);

      TempDir dir;
      WriteInputs(dir);
      dir.Write(" body.avb", MakeAvb(Body()).bytes);
      const Files before = dir.Files();
      auto holder = StartRiver(dir.path(), {"5", "first", "body"});
      ASSERT_TRUE(holder->WaitForOutput("Over write ?(Y/N)", kHangMs));
      const Files held = dir.Files();
      ChildOptions options{dir.path(), RiverCommand()};
      options.command.insert(options.command.end(), {"1", w.base});
      options.inputClosed = w.inputClosed;
      auto waiter = std::make_unique<ChildProcess>(options);
      waiter->CloseInput();
      ASSERT_TRUE(waiter->WaitForOutput(kWaitingHere, kHangMs)) << waiter->output();
      EXPECT_EQ(dir.Files(), held);  // the waiting run has written nothing
      if (kill) {
        holder->Signal(SIGKILL);
      } else {
        ASSERT_TRUE(holder->Send("y"));
      }
      holder->CloseInput();
      const RunResult first = Finish(*holder);
      const RunResult second = Finish(*waiter);
      EXPECT_EQ(second.status, 0);
      EXPECT_EQ(second.out, kWaitingHere + split.out);
      if (!kill) {
        EXPECT_EQ(first.status, 0) << first.out;
        EXPECT_EQ(dir.Read("first.avb"), ExpectedBuild(FirstHead(), Body(), true));
      } else {
        // The old AVB as it was, and the side files of both splits.
        EXPECT_EQ(dir.Read("first.avb"), before.at("first.avb"));
        EXPECT_EQ(dir.Read("BODY.HED"), MakeAvb(Body()).InfoBlock());
      }
    }
  }
}

bool IsWaitingLine(const std::string& line) {
  return line.rfind("Waiting for another river run in ", 0) == 0;
}

// The output without the lines that say the run waited.
std::string WithoutAnyWaiting(const std::string& out) {
  std::string kept;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? end : end - at + 1);
    if (!IsWaitingLine(line)) kept += line;
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return kept;
}

// A run on the base name "sub/.." uses two folders: its AVB and header file lie in sub, its
// group bitmaps in sub/.., the folder above. Such a run and one that finds the same two folders
// the other way round lock them in one order, so neither waits for the other for ever. A third
// run holds the folder above at the overwrite question until both wait, then lets them go.
TEST(ParallelRuns, TwoFoldersAreLockedInOneOrder) {
  const std::vector<std::string> splitUp = {"0", "sub/.."};        // sub, then the folder above
  const std::vector<std::string> easy = {"5", "first", "sub/.."};  // the folder above, then sub
  auto prepare = [](const TempDir& dir) {
    dir.MakeDir("sub");
    dir.Write("first.avb", MakeAvb(FirstHead()).bytes);
    dir.Write("sub/...avb", MakeAvb(Body()).bytes);
  };
  // What the two runs leave one after the other, in either order.
  std::vector<std::pair<Files, std::pair<std::string, std::string>>> orders;
  for (const bool splitFirst : {true, false}) {
    TempDir dir;
    prepare(dir);
    const RunResult one = RunRiverIn(dir.path(), splitFirst ? splitUp : easy, "y");
    const RunResult other = RunRiverIn(dir.path(), splitFirst ? easy : splitUp, "y");
    ASSERT_EQ(one.status, 0) << one.out;
    ASSERT_EQ(other.status, 0) << other.out;
    orders.push_back({dir.Files(), splitFirst ? std::make_pair(one.out, other.out)
                                              : std::make_pair(other.out, one.out)});
  }
  // Which of the two gets the folders first once they are free is up to the system.
  for (int round = 0; round < 10; ++round) {
    TempDir dir;
    prepare(dir);
    auto holder = StartRiver(dir.path(), {"2", "first"});
    ASSERT_TRUE(holder->WaitForOutput("Over write ?(Y/N)", kHangMs));
    // The run that would take the folder above first waits for it first, and is so the first to
    // be woken: taken in the order it finds them, the other would by then hold sub.
    auto both = StartRiver(dir.path(), easy);
    ASSERT_TRUE(both->WaitForOutput("Waiting for another river run in ", kHangMs));
    auto split = StartRiver(dir.path(), splitUp);
    ASSERT_TRUE(split->WaitForOutput("Waiting for another river run in ", kHangMs));
    ASSERT_TRUE(both->Send("y"));
    both->CloseInput();
    split->CloseInput();
    ASSERT_TRUE(holder->Send("n"));  // the holder ends and changes nothing
    holder->CloseInput();
    EXPECT_EQ(Finish(*holder).status, 255);
    const RunResult splitRun = Finish(*split);
    const RunResult bothRun = Finish(*both);
    ASSERT_EQ(splitRun.status, 0) << "round " << round << ":\n" << splitRun.out;
    ASSERT_EQ(bothRun.status, 0) << "round " << round << ":\n" << bothRun.out;
    const Files files = dir.Files();
    const bool asSplitFirst = files == orders[0].first;
    EXPECT_TRUE(asSplitFirst || files == orders[1].first) << "round " << round;
    const auto& outs = orders[asSplitFirst ? 0 : 1].second;
    EXPECT_EQ(WithoutAnyWaiting(splitRun.out), outs.first) << "round " << round;
    EXPECT_EQ(WithoutAnyWaiting(bothRun.out), outs.second) << "round " << round;
  }
}

}  // namespace
}  // namespace river::test

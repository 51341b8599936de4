// An interrupt in the middle of a build: the temporary output goes, the existing AVB stays as it
// was, and the exit status tells that the program was stopped. The build is held while it reads
// the icon, which is a named pipe that this test keeps open without writing to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/temp_file.h"
#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

// The exit status of a program that the signal stopped: a POSIX program ends by the signal;
// a Windows program under wine gets Ctrl-C for SIGINT and ends with STATUS_CONTROL_C_EXIT, of
// which the low byte reaches the host.
int StoppedStatus(int sig) {
  return WindowsBinary() ? 0x3A : 128 + sig;
}

bool HasTempFile(const TempDir& dir) {
  for (const std::string& name : dir.Names()) {
    if (name.rfind(kTempFilePrefix, 0) == 0) return true;
  }
  return false;
}

// The options of a build of HEAD, which is sent y for the question.
ChildOptions Build(const TempDir& dir) {
  ChildOptions options{dir.path(), RiverCommand()};
  options.command.insert(options.command.end(), {"2", "HEAD"});
  return options;
}

class Interrupt : public testing::TestWithParam<int> {};

TEST_P(Interrupt, DuringABuildRemovesTheTemporaryFileAndKeepsTheOldAvb) {
  const int sig = GetParam();
  if (WindowsBinary() && sig != SIGINT) GTEST_SKIP() << "Windows knows Ctrl-C, not this signal";
  TempDir dir;
  dir.Write("HEAD.hed", MakeHeader("H", {}));
  dir.Write("BODY.HED", MakeHeader("B", {}));
  dir.Write("HEAD.AVB", "old");
  ASSERT_EQ(mkfifo((dir / "HEAD.bmp").c_str(), 0600), 0);
  // Held open for writing, the pipe makes the build wait in its read of the icon.
  const int hold = open((dir / "HEAD.bmp").c_str(), O_RDWR);
  ASSERT_GE(hold, 0);
  ChildProcess build(Build(dir));
  build.Send("y");
  build.CloseInput();
  for (int waited = 0; !HasTempFile(dir) && waited < 200; ++waited) usleep(50000);
  const bool started = HasTempFile(dir);
  usleep(200000);
  build.Signal(sig);
  const int status = build.Wait(-1).status;
  close(hold);
  ASSERT_TRUE(started) << "the build never created its temporary file";
  // Wine's server closes the handles of a stopped program, and so removes a file marked for
  // deletion, a moment after the program has gone.
  for (int waited = 0; WindowsBinary() && HasTempFile(dir) && waited < 100; ++waited) {
    usleep(50000);
  }
  EXPECT_EQ(status, StoppedStatus(sig));
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"BODY.HED", "HEAD.AVB", "HEAD.bmp", "HEAD.hed"}));
  EXPECT_EQ(dir.Read("HEAD.AVB"), "old");
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
}  // namespace river::test

// An interrupt in the middle of a build: the temporary output goes, the existing AVB stays as it
// was, and the exit status tells that the program was stopped. The build is held at its first
// read of the icon, after it has made its temporary file; the signal comes while it waits there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <tuple>

#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/read_hold.h"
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

using Files = std::map<std::string, Bytes>;

// The options of a build of `base`, which is sent y for the question.
ChildOptions Build(const TempDir& dir, const std::string& base) {
  ChildOptions options{dir.path(), RiverCommand()};
  options.command.insert(options.command.end(), {"2", base});
  return options;
}

// A signal, and the head's base name: in the test's directory, or beyond ASCII in a folder.
using InterruptCase = std::tuple<int, std::string>;

class Interrupt : public testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupt, DuringABuildRemovesTheTemporaryFileAndKeepsTheOldAvb) {
  const int sig = std::get<0>(GetParam());
  const std::string& base = std::get<1>(GetParam());
  if (WindowsBinary() && sig != SIGINT) GTEST_SKIP() << "Windows knows Ctrl-C, not this signal";
  if ((sig == SIGSEGV || sig == SIGBUS) && std::getenv("ASAN_OPTIONS") != nullptr) {
    GTEST_SKIP() << "under AddressSanitizer its own handler takes this signal";
  }
  const TempDir dir;
  const size_t slash = base.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  const std::string name = base.substr(folder.size());
  if (!folder.empty()) dir.MakeDir(folder);
  dir.Write(folder + name + ".hed", MakeHeader("H", {}));
  dir.Write(folder + "BODY.HED", MakeHeader("B", {}));
  dir.Write(folder + name + ".AVB", "old");
  const std::string icon = dir / folder + name + ".bmp";
  const Bytes iconBytes = MakeBitmap(16, 16, 300, 'c');
  dir.Write(folder + name + ".bmp", iconBytes);
  ReadHold hold(icon);
  if (!hold.why().empty()) GTEST_SKIP() << hold.why();
  ChildProcess build(Build(dir, base));
  ASSERT_TRUE(build.Send("y"));
  build.CloseInput();
  const std::string where = dir / folder;
  const bool started = hold.WaitForRead(kHangMs) && !TempFilesIn(where).empty();
  // A signal that the program handles waits until the read goes on, and is taken right then.
  build.Signal(sig);
  hold.Release();
  const int status = build.Wait(kHangMs).status;
  ASSERT_TRUE(started) << "the build never read its icon with its temporary file made";
  // Wine's server closes the handles of a stopped program, and so removes a file marked for
  // deletion, a moment after the program has gone.
  for (int waited = 0; WindowsBinary() && !TempFilesIn(where).empty() && waited < 100; ++waited) {
    usleep(50000);
  }
  EXPECT_EQ(status, StoppedStatus(sig));
  Files expected{{folder + "BODY.HED", MakeHeader("B", {})},
                 {folder + name + ".AVB", "old"},
                 {folder + name + ".bmp", iconBytes},
                 {folder + name + ".hed", MakeHeader("H", {})}};
  if (!folder.empty()) expected[folder] = "";
  EXPECT_EQ(dir.Files(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupt,
    testing::Combine(
        // Every signal that ends a process by default and can be caught, a real-time one too.
        testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
                        SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT, SIGSEGV, SIGBUS, SIGSYS,
                        SIGRTMIN),
        // HEAD, and 顔 in the folder アバター
        testing::Values(std::string("HEAD"), std::string("\xE3\x82\xA2\xE3\x83\x90\xE3\x82\xBF"
                                                         "\xE3\x83\xBC/\xE9\xA1\x94"))),
    [](const testing::TestParamInfo<InterruptCase>& info) {
      return "Signal" + std::to_string(std::get<0>(info.param)) +
             (std::get<1>(info.param) == "HEAD" ? "" : "BeyondAscii");
    });

}  // namespace
}  // namespace river::test

// A signal in the middle of a build, which stands held at its first read of one of its inputs:
// the run ends by that signal, the temporary output goes, the existing AVB and every input stay
// as they were byte for byte, nothing follows the question on the output, and a terminal is
// given back as the user had it. The held inputs lie before and after the temporary file is
// made, in the head and in the body; at the icon every signal that ends a process by default is
// sent, on a name in and beyond ASCII.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/read_hold.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

// Where a build is held, and how it runs.
struct Place {
  const char* label;  // in the test's name
  std::string base;   // the head's base name as typed, in a folder or not
  const char* held;   // the input held, named as in BuildInputs (HEAD. standing for the head's)
  bool afterTemp;     // the build has made its temporary file when it reads this input
  bool terminal;      // on a terminal rather than pipes
  bool everySignal;   // every ending signal, or the three a user sends most
};

// 顔 in the folder アバター
const std::string kBeyondAscii = "\xE3\x82\xA2\xE3\x83\x90\xE3\x82\xBF\xE3\x83\xBC/\xE9\xA1\x94";

const Place kPlaces[] = {
    {"TheIcon", "HEAD", "HEAD.BMP", true, false, true},
    {"TheIconBeyondAscii", kBeyondAscii, "HEAD.BMP", true, false, true},
    {"TheIconOnATerminal", "HEAD", "HEAD.BMP", true, true, false},
    {"MaskA", "HEAD", "HDMSKA00.BMP", true, false, false},
    {"TheBodyImage", "HEAD", "BDGRP_00.BMP", true, false, false},
    {"TheBodyHeader", "HEAD", "BODY.HED", false, false, false},
};

// Every signal that ends a process by default and can be caught, a real-time one too.
const int kEverySignal[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,   SIGUSR1,
                            SIGUSR2, SIGALRM, SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF,
                            SIGABRT, SIGSEGV, SIGBUS,  SIGSYS};
const int kCommonSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct InterruptCase {
  const Place* place;
  int sig;
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
  *os << "signal " << c.sig << " at " << c.place->held << " of " << c.place->base
      << (c.place->terminal ? " on a terminal" : "");
}

std::vector<InterruptCase> Cases() {
  std::vector<InterruptCase> cases;
  for (const Place& place : kPlaces) {
    if (place.everySignal) {
      for (const int sig : kEverySignal) cases.push_back({&place, sig});
      cases.push_back({&place, SIGRTMIN});
    } else {
      for (const int sig : kCommonSignals) cases.push_back({&place, sig});
    }
  }
  return cases;
}

// The exit status of a program that the signal stopped: a POSIX program ends by the signal;
// a Windows program under wine gets Ctrl-C for SIGINT and ends with STATUS_CONTROL_C_EXIT, of
// which the low byte reaches the host.
int StoppedStatus(int sig) {
  return WindowsBinary() ? 0x3A : 128 + sig;
}

bool LineInputAndEcho(const termios& settings) {
  return (settings.c_lflag & ICANON) != 0 && (settings.c_lflag & ECHO) != 0;
}

// An input of BuildInputs under its name for the head `name`.
std::string OwnName(const std::string& input, const std::string& name) {
  return input.rfind("HEAD.", 0) == 0 ? name + input.substr(4) : input;
}

// BuildInputs for the head `name` in `folder` (empty, or ending in "/").
std::map<std::string, Bytes> Inputs(const std::string& folder, const std::string& name) {
  std::map<std::string, Bytes> inputs;
  for (auto& [input, bytes] : BuildInputs()) inputs[folder + OwnName(input, name)] = bytes;
  return inputs;
}

class Interrupt : public testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupt, DuringABuildKeepsTheOldAvbAndLeavesNoTemporaryFile) {
  const Place& place = *GetParam().place;
  const int sig = GetParam().sig;
  if (WindowsBinary() && sig != SIGINT) GTEST_SKIP() << "Windows knows Ctrl-C, not this signal";
  if (WindowsBinary() && place.terminal) {
    GTEST_SKIP() << "a terminal under wine is its console's, in its own mode, drawn by it";
  }
  if ((sig == SIGSEGV || sig == SIGBUS) && std::getenv("ASAN_OPTIONS") != nullptr) {
    GTEST_SKIP() << "under AddressSanitizer its own handler takes this signal";
  }
  const TempDir dir;
  const size_t slash = place.base.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : place.base.substr(0, slash + 1);
  const std::string name = place.base.substr(folder.size());
  if (!folder.empty()) dir.MakeDir(folder);
  const std::string held = OwnName(place.held, name);
  for (const auto& [input, bytes] : Inputs(folder, name)) dir.Write(input, bytes);
  dir.Write(folder + name + ".AVB", Pattern(5000, 0x5a));
  const auto before = dir.Files();
  const std::string where = dir / folder;

  ReadHold hold(where + held);
  if (!hold.why().empty()) GTEST_SKIP() << hold.why();
  ChildOptions options{dir.path(), RiverCommand(), place.terminal};
  options.command.insert(options.command.end(), {"2", place.base});
  ChildProcess build(options);
  const std::string question = "File " + place.base + ".AVB has already existed. Over write ?(Y/N)";
  ASSERT_TRUE(build.WaitForOutput(question, kHangMs)) << build.output();
  ASSERT_TRUE(!place.terminal || WaitForSingleKeyMode(build, kHangMs));
  ASSERT_TRUE(build.Send("y"));
  if (!place.terminal) build.CloseInput();
  ASSERT_TRUE(hold.WaitForRead(kHangMs)) << "the build never read " << held;
  EXPECT_EQ(!TempFilesIn(where).empty(), place.afterTemp);
  // Given back as soon as the key was read.
  EXPECT_TRUE(!place.terminal || LineInputAndEcho(build.Terminal()));

  // A signal that the program handles waits until the read goes on. A POSIX program takes it
  // right then; under wine the signal only then starts the thread of the console's handler, and
  // the build's own thread goes on beside it. So every later read of an input is held too: the
  // signal must end the run before the build gets past its next read, however little is left.
  build.Signal(sig);
  ASSERT_TRUE(hold.PassHoldingEveryReadIn(where));
  const bool endedWhileHeld = build.EndsWithin(kHangMs);
  hold.Release();
  const RunResult run = build.Wait(kHangMs);
  EXPECT_TRUE(endedWhileHeld) << "the run went on to its next read after the signal";

  // Wine's server closes the handles of a stopped program, and so removes a file marked for
  // deletion, a moment after the program has gone.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
  while (WindowsBinary() && !TempFilesIn(where).empty() && std::chrono::steady_clock::now() < end) {
    usleep(10000);
  }
  EXPECT_EQ(run.status, StoppedStatus(sig));
  if (place.terminal) {
    EXPECT_EQ(run.out, question + "\n");
    EXPECT_TRUE(LineInputAndEcho(build.Terminal()));
  } else {
    // Output to a pipe is buffered, and a signal may end the process before the answer's line
    // end is written out; nothing else may follow the question.
    const std::string out = WindowsBinary() ? UnixLineEnds(run.out) : run.out;
    EXPECT_TRUE(out == question || out == question + "\n") << out;
  }
  EXPECT_EQ(dir.Files(), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<InterruptCase>& info) {
                           return "Signal" + std::to_string(info.param.sig) + "At" +
                                  info.param.place->label;
                         });

}  // namespace
}  // namespace river::test

// The overwrite question on a real terminal: single keys without Enter and without echo, and the
// terminal put back as it was however the process ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "format/messages.h"
#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

const char kQuestion[] = "File HEAD.AVB has already existed. Over write ?(Y/N)";
const char kPressAKey[] = "Press a key to close this window.";

// Under wine a program on a terminal is the only process of the console that wine makes for it,
// as one that a double-click starts is on Windows, so it ends with a line that asks for a key.
std::string Closing(const std::string& lines) {
  return WindowsBinary() ? lines + kPressAKey + "\r\n" : lines;
}

// A Windows program under wine is drawn on the terminal by wine's console, which hides and
// shows the cursor around each character, moves the cursor over spaces instead of writing
// them, and sends the program's "\r\n" through the terminal's own "\n" to "\r\n" step. What
// counts is the text on the screen: cursor moves forward become spaces, other control
// sequences go, and "\r\r\n" is one line end.
std::string ScreenText(const std::string& raw) {
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\x1b' || i + 1 >= raw.size() || raw[i + 1] != '[') {
      text += raw[i];
      continue;
    }
    size_t end = i + 2;
    while (end < raw.size() && (raw[end] < 0x40 || raw[end] > 0x7e)) ++end;
    if (end < raw.size() && raw[end] == 'C') {
      const std::string count = raw.substr(i + 2, end - i - 2);
      text.append(count.empty() ? 1 : static_cast<size_t>(std::stoi(count)), ' ');
    }
    i = end;
  }
  for (size_t at; (at = text.find("\r\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// river on a pseudo-terminal, the way a user at a terminal runs it, or any other command there.
class Terminal {
 public:
  struct UnderJobShell {};  // river runs as a job under the job shell of ChildOptions

  Terminal(const std::string& directory, const std::vector<std::string>& args)
      : child_(Options(directory, RiverCommand(), args, false)) {}
  Terminal(UnderJobShell, const std::string& directory, const std::vector<std::string>& args)
      : child_(Options(directory, RiverCommand(), args, true)) {}
  Terminal(const std::string& directory, const std::vector<std::string>& command,
           const std::vector<std::string>& args)
      : child_(Options(directory, command, args, false)) {}
  // A failed test shows what the terminal showed, whichever check failed: under wine, wine's
  // own complaint when it could not start the program is among it.
  ~Terminal() {
    if (::testing::Test::HasFailure()) {
      std::printf("The terminal showed:\n%s\n", output().c_str());
      std::fflush(stdout);
    }
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Reads until `text` has appeared in the output, or for `timeoutMs` when it does not, or
  // until the program has ended without it (what it wrote is taken once the terminal falls
  // silent, as Wait takes it).
  bool WaitFor(const std::string& text, int timeoutMs = kHangMs) {
    // Only the polls that time out count: a console may send its text a few bytes at a time.
    for (int waited = 0; output().find(text) == std::string::npos && waited < timeoutMs / 100;) {
      const int taken = child_.Read(100);
      if (taken < 0) break;
      if (taken > 0) continue;
      if (child_.Ended()) {
        while (child_.Read(200) > 0) {
        }
        break;
      }
      ++waited;
    }
    return output().find(text) != std::string::npos;
  }

  // Types the keys one at a time, as a user does: each is sent once the one before it has been
  // read from the terminal.
  void Type(const std::string& keys) {
    for (char key : keys) {
      ASSERT_TRUE(child_.Send(std::string(1, key)));
      ASSERT_TRUE(child_.WaitForInputTaken(kHangMs)) << "a key that nothing read: " << key;
    }
  }

  // The terminal's settings as the program left them.
  tcflag_t LocalFlags() const { return child_.Terminal().c_lflag; }

  // Waits until the program has the terminal in single-key mode, which it enters only after it
  // has shown the question or the line that asks for a key: a key typed before that would be
  // echoed by the terminal itself. Under wine it is wine's console that takes the terminal out
  // of line mode and echo, when the program first reads a key, and it keeps it so until the
  // program ends; the text is on the screen a moment before.
  bool WaitForSingleKeyMode() const { return test::WaitForSingleKeyMode(child_, kHangMs); }

  // Waits for the program to end, then takes what is still on its way to the terminal.
  int Wait() { return child_.Wait(-1).status; }

  // Waits for the program to end; one that asks for a key before it closes its window is given
  // one once it asks.
  int Finish() {
    if (WindowsBinary()) {
      EXPECT_TRUE(WaitFor(kPressAKey)) << output();
      EXPECT_TRUE(WaitForSingleKeyMode());
      Type(" ");
    }
    return Wait();
  }

  // Whether the program ends within `timeoutMs`.
  bool EndsWithin(int timeoutMs) { return child_.EndsWithin(timeoutMs); }

  void Signal(int sig) { child_.Signal(sig); }
  bool WaitForStop() { return child_.WaitForStop(kHangMs); }
  // Puts the terminal's echo and line mode back on, as a shell does while a job is stopped.
  void SetLineModeWithEcho() {
    termios settings = child_.Terminal();
    settings.c_lflag |= ICANON | ECHO;
    child_.SetTerminal(settings);
  }
  std::string output() const {
    return WindowsBinary() ? ScreenText(child_.output()) : child_.output();
  }

 private:
  static ChildOptions Options(const std::string& directory, const std::vector<std::string>& command,
                              const std::vector<std::string>& args, bool jobShell) {
    ChildOptions options{directory, command, true};
    options.command.insert(options.command.end(), args.begin(), args.end());
    options.jobShell = jobShell;
    return options;
  }

  ChildProcess child_;
};

void PrepareBuild(const TempDir& dir) {
  dir.Write("HEAD.hed", MakeHeader("H", {}));
  dir.Write("BODY.HED", MakeHeader("B", {}));
  dir.Write("HEAD.bmp", "icon");
  dir.Write("HEAD.AVB", "old");
}

TEST(Terminal, SingleKeysWithoutEchoOrEnter) {
  TempDir dir;
  PrepareBuild(dir);
  Terminal terminal(dir.path(), {"2", "HEAD"});
  ASSERT_TRUE(terminal.WaitFor(kQuestion));
  ASSERT_TRUE(terminal.WaitForSingleKeyMode());
  terminal.Type("a\rq");
  EXPECT_FALSE(terminal.WaitFor("Completed.", 5000));  // no answer yet, and nothing echoed
  terminal.Type("Y");
  ASSERT_TRUE(terminal.WaitFor("Completed."));
  EXPECT_EQ(terminal.Finish(), 0);
  EXPECT_EQ(terminal.output(), Closing(std::string(kQuestion) + "\r\nCompleted.\r\n"));
  EXPECT_NE(dir.Read("HEAD.AVB"), "old");
}

// A no, after a key that is no answer or at once, ends the run; nothing typed is echoed, and
// the terminal is as it was.
TEST(Terminal, NoEndsTheRunAndRestoresTheTerminal) {
  for (const char* keys : {"N", "xn"}) {
    SCOPED_TRACE(keys);
    TempDir dir;
    PrepareBuild(dir);
    const auto before = dir.Files();
    Terminal terminal(dir.path(), {"2", "HEAD"});
    ASSERT_TRUE(terminal.WaitFor(kQuestion));
    ASSERT_TRUE(terminal.WaitForSingleKeyMode());
    terminal.Type(keys);
    ASSERT_TRUE(terminal.WaitFor("Program terminated."));
    EXPECT_EQ(terminal.Finish(), 255);
    EXPECT_EQ(terminal.output(), Closing(std::string(kQuestion) + "\r\nProgram terminated.\r\n"));
    EXPECT_EQ(terminal.LocalFlags() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_EQ(dir.Files(), before);
  }
}

// A signal while the question waits for its key ends the run by that signal, with the terminal
// as it was and every file as it was. Under wine only SIGTERM ends a program as a signal does.
TEST(Terminal, SignalDuringTheQuestionRestoresTheTerminal) {
  const std::vector<int> signals = WindowsBinary()
                                       ? std::vector<int>{SIGTERM}
                                       : std::vector<int>{SIGINT, SIGTERM, SIGQUIT, SIGHUP};
  for (const int sig : signals) {
    SCOPED_TRACE(sig);
    TempDir dir;
    PrepareBuild(dir);
    const auto before = dir.Files();
    Terminal terminal(dir.path(), {"2", "HEAD"});
    ASSERT_TRUE(terminal.WaitFor(kQuestion));
    ASSERT_TRUE(terminal.WaitForSingleKeyMode());  // single-key mode while it waits
    terminal.Signal(sig);
    EXPECT_EQ(terminal.Wait(), 128 + sig);
    EXPECT_EQ(terminal.LocalFlags() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_EQ(dir.Files(), before);
  }
}

// Ctrl-Z during the question under a shell with job control, then fg: while river is stopped
// the terminal is as the user had it, and after fg the question takes single keys without
// echo again, although the shell has put back echo and line mode meanwhile.
TEST(Terminal, StopAndContinueDuringTheQuestion) {
  if (WindowsBinary()) GTEST_SKIP() << "a Windows console does not stop a program on Ctrl-Z";
  TempDir dir;
  PrepareBuild(dir);
  Terminal terminal(Terminal::UnderJobShell{}, dir.path(), {"2", "HEAD"});
  ASSERT_TRUE(terminal.WaitFor(kQuestion));
  ASSERT_TRUE(terminal.WaitForSingleKeyMode());
  terminal.Type("\x1a");  // Ctrl-Z
  ASSERT_TRUE(terminal.WaitFor("]\r\n")) << terminal.output();
  terminal.Type("fg\n");
  ASSERT_TRUE(terminal.WaitForSingleKeyMode()) << terminal.output();
  terminal.Type("aY");
  ASSERT_TRUE(terminal.WaitFor("Completed.")) << terminal.output();
  EXPECT_EQ(terminal.Wait(), 0);
  EXPECT_EQ(terminal.output(), std::string(kQuestion) +
                                   "\r\n[stopped, terminal as found]\r\nfg\r\n\r\nCompleted.\r\n");
  EXPECT_EQ(terminal.LocalFlags() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  EXPECT_NE(dir.Read("HEAD.AVB"), "old");
}

// A stop that river does not see coming (SIGSTOP), during which the terminal's echo and line
// mode are put back: the continue alone sets single keys again.
TEST(Terminal, AContinueSetsSingleKeysAgain) {
  if (WindowsBinary()) GTEST_SKIP() << "Windows has no SIGSTOP and SIGCONT";
  TempDir dir;
  PrepareBuild(dir);
  Terminal terminal(dir.path(), {"2", "HEAD"});
  ASSERT_TRUE(terminal.WaitFor(kQuestion));
  ASSERT_TRUE(terminal.WaitForSingleKeyMode());
  terminal.Signal(SIGSTOP);
  ASSERT_TRUE(terminal.WaitForStop());
  terminal.SetLineModeWithEcho();
  terminal.Signal(SIGCONT);
  ASSERT_TRUE(terminal.WaitForSingleKeyMode());
  terminal.Type("y");
  ASSERT_TRUE(terminal.WaitFor("Completed.")) << terminal.output();
  EXPECT_EQ(terminal.Wait(), 0);
  EXPECT_EQ(terminal.output(), std::string(kQuestion) + "\r\nCompleted.\r\n");
  EXPECT_EQ(terminal.LocalFlags() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  EXPECT_NE(dir.Read("HEAD.AVB"), "old");
}

// A terminal shows names beyond ASCII as typed: on Windows the console is switched to UTF-8
// output for the run.
TEST(Terminal, NamesBeyondAsciiShowAsTyped) {
  TempDir dir;
  const std::string face =
      "\xE9\xA1\x94"
      "caf\xC3\xA9";  // 顔café
  dir.Write(face + ".hed", MakeHeader("H", {}));
  dir.Write("BODY.HED", MakeHeader("B", {}));
  dir.Write(face + ".bmp", "icon");
  dir.Write(face + ".AVB", "old");
  const std::string question = "File " + face + ".AVB has already existed. Over write ?(Y/N)";
  Terminal terminal(dir.path(), {"2", face});
  ASSERT_TRUE(terminal.WaitFor(question)) << terminal.output();
  ASSERT_TRUE(terminal.WaitForSingleKeyMode());
  terminal.Type("y");
  ASSERT_TRUE(terminal.WaitFor("Completed."));
  EXPECT_EQ(terminal.Finish(), 0);
  EXPECT_EQ(terminal.output(), Closing(question + "\r\nCompleted.\r\n"));
  EXPECT_NE(dir.Read(face + ".AVB"), "old");
}

// The programs that a double-click may start, each as the command that starts it: river, and
// avbinfo, of the host's build or, beside a Windows river, the one that RIVER_TEST_AVBINFO names.
std::vector<std::vector<std::string>> Programs() {
  std::vector<std::vector<std::string>> programs = {RiverCommand()};
  const char* avbinfo = std::getenv("RIVER_TEST_AVBINFO");
  if (avbinfo != nullptr && *avbinfo != '\0') {
    std::vector<std::string> command = RiverCommand();
    command.back() = avbinfo;
    programs.push_back(command);
  } else if (!WindowsBinary()) {
    programs.push_back({RIVER_AVBINFO_BINARY});
  }
  return programs;
}

// A path as Windows programs under wine name it: the host's root is drive Z:.
std::string WinePath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) c = c == '/' ? '\\' : c;
  return windows;
}

// One of river.exe's own sentences for a program alone in its console, in the language of the
// run: Japanese under the Japanese locale that RIVER_TEST_JAPANESE_LOCALE names.
std::string Sentence(const char* english, const char* japanese) {
  return std::getenv("RIVER_TEST_JAPANESE_LOCALE") != nullptr ? japanese : english;
}

std::string Crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

AvbDescription DropHead() {
  return AvbDescription()
      .Name("Face")
      .Icon(MakeBitmap(16, 16, 90, 'c'))
      .Group(MakeBitmap(40, 30, 300, 'h'), MakeBitmap(40, 30, 80, 'm'), 2);
}

AvbDescription DropBody() {
  return AvbDescription().Name("Figure").Group(MakeBitmap(20, 50, 200, 'b'),
                                               MakeBitmap(20, 50, 60, 'k'));
}

// Files dropped on river.exe in Explorer: it starts alone in a console of its own with their
// full paths, in no set order. Two AVBs convert as `river 5 HEAD BODY` does, whichever comes
// first, after the question; the window then waits for a key.
TEST(Terminal, ADroppedPairConvertsInEitherOrder) {
  if (!WindowsBinary()) GTEST_SKIP() << "files are dropped on river.exe in Explorer only";
  for (const bool headFirst : {true, false}) {
    SCOPED_TRACE(headFirst ? "head first" : "body first");
    TempDir dir;
    dir.Write("\xE9\xA0\xAD.avb", MakeAvb(DropHead()).bytes);  // 頭.avb
    dir.Write("\xE4\xBD\x93.avb", MakeAvb(DropBody()).bytes);  // 体.avb
    const std::string head = WinePath(dir / "\xE9\xA0\xAD.avb");
    const std::string body = WinePath(dir / "\xE4\xBD\x93.avb");
    Terminal terminal(dir.path(), headFirst ? std::vector<std::string>{head, body}
                                            : std::vector<std::string>{body, head});
    ASSERT_TRUE(terminal.WaitFor("Over write ?(Y/N)")) << terminal.output();
    ASSERT_TRUE(terminal.WaitForSingleKeyMode());
    terminal.Type("y");
    ASSERT_TRUE(terminal.WaitFor("Completed."));
    EXPECT_EQ(terminal.Finish(), 0);
    const std::string out = terminal.output();
    EXPECT_NE(out.find("Emotions : 2\r\nIcon BMP : 90 bytes."), std::string::npos) << out;
    EXPECT_NE(out.find("Build avb : 0\r\nCompleted.\r\n"), std::string::npos) << out;
    EXPECT_EQ(dir.Files(), (std::map<std::string, Bytes>{
                               {"\xE9\xA0\xAD.avb", ExpectedBuild(DropHead(), DropBody(), true)},
                               {"\xE4\xBD\x93.avb", MakeAvb(DropBody()).bytes}}));
  }
}

// One file, three, or two that do not tell the head from the body: a sentence that says what to
// drop, in the user's language, and nothing read or written.
TEST(Terminal, ADropThatCannotConvertSaysWhatToDrop) {
  if (!WindowsBinary()) GTEST_SKIP() << "files are dropped on river.exe in Explorer only";
  TempDir dir;
  dir.Write("head.avb", MakeAvb(DropHead()).bytes);
  dir.Write("body.avb", MakeAvb(DropBody()).bytes);
  dir.Write("figure.avb", MakeAvb(DropBody()).bytes);
  const auto before = dir.Files();
  const std::string oneFile = Sentence(kDropTwoFiles, kDropTwoFilesJa);
  const std::string untold = Sentence(kDropHeadUntold, kDropHeadUntoldJa);
  const struct {
    std::vector<std::string> files;
    std::string sentence;
  } cases[] = {
      {{"head.avb"}, oneFile},
      {{"head.avb", "body.avb", "figure.avb"}, oneFile},
      {{"figure.avb", "body.avb"}, untold},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files.size());
    std::vector<std::string> args;
    for (const std::string& file : c.files) args.push_back(WinePath(dir / file));
    Terminal terminal(dir.path(), args);
    EXPECT_EQ(terminal.Finish(), 255);
    EXPECT_EQ(terminal.output(), Closing(Crlf(c.sentence)));
    EXPECT_EQ(dir.Files(), before);
  }
}

// Run without arguments on a console of its own, as a double-click starts it on Windows (and
// as wine starts it on a terminal), a program prints its usage, then a line that asks for a key,
// and waits for that key before it ends. On POSIX nothing is added and nothing waits.
TEST(Terminal, AloneInItsConsoleAProgramWaitsForAKey) {
  for (const std::vector<std::string>& program : Programs()) {
    SCOPED_TRACE(program.back());
    TempDir dir;
    Terminal terminal(dir.path(), program, {});
    if (WindowsBinary()) {
      ASSERT_TRUE(terminal.WaitFor(kPressAKey)) << terminal.output();
      ASSERT_TRUE(terminal.WaitForSingleKeyMode());
      EXPECT_FALSE(terminal.EndsWithin(3000)) << "ended without a key";
      terminal.Type("x");
    }
    const int status = terminal.Wait();
    EXPECT_EQ(status, program.back().find("avbinfo") == std::string::npos ? 0 : 2);
    const std::string out = terminal.output();
    EXPECT_EQ(out.find(kPressAKey) != std::string::npos, WindowsBinary()) << out;
    EXPECT_NE(out.find("sage"), std::string::npos) << out;
    // river.exe, double-clicked, then says how to convert without a console command.
    const bool river = program.back().find("avbinfo") == std::string::npos;
    EXPECT_EQ(out.find(Crlf(Sentence(kDoubleClickHint, kDoubleClickHintJa))) != std::string::npos,
              WindowsBinary() && river)
        << out;
    EXPECT_TRUE(dir.Files().empty());
  }
}

// Started from cmd, the program shares cmd's console: it prints exactly what it prints alone,
// without the line that asks for a key, and ends by itself.
TEST(Terminal, StartedFromCmdAProgramEndsAtOnce) {
  if (!WindowsBinary() || RiverCommand().size() < 2) {
    GTEST_SKIP() << "needs a Windows river and the emulator that runs it (RIVER_TEST_RUNNER)";
  }
  for (const std::vector<std::string>& program : Programs()) {
    SCOPED_TRACE(program.back());
    TempDir dir;
    Terminal alone(dir.path(), program, {});
    ASSERT_TRUE(alone.WaitFor(kPressAKey)) << alone.output();
    ASSERT_TRUE(alone.WaitForSingleKeyMode());
    alone.Type("x");
    const int aloneStatus = alone.Wait();

    std::vector<std::string> fromCmd = program;
    fromCmd.back() = WinePath(program.back());
    fromCmd.insert(fromCmd.end() - 1, {"cmd", "/c"});
    Terminal terminal(dir.path(), fromCmd, {});
    EXPECT_TRUE(terminal.EndsWithin(kHangMs)) << terminal.output();
    EXPECT_EQ(terminal.Wait(), aloneStatus);
    const bool river = program.back().find("avbinfo") == std::string::npos;
    EXPECT_EQ(Closing(terminal.output() +
                      (river ? Crlf(Sentence(kDoubleClickHint, kDoubleClickHintJa)) : "")),
              alone.output());
    EXPECT_TRUE(dir.Files().empty());
  }
}

}  // namespace
}  // namespace river::test

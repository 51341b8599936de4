// A program that a test runs as a child process in a directory of its choosing: its standard
// input and output are pipes or one pseudo-terminal, its error output may be collected apart, it
// may run under a file size limit, and the test can send it input and signals, wait for its
// output and collect its exit status. Every test that starts river or avbinfo starts it here.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

namespace river::test {

// How long a test waits for what is sure to come (an output, a file, a mode, the end of a run):
// only a hang takes this long, however slow or busy the machine, as under a sanitizer or wine.
constexpr int kHangMs = 120000;

struct RunResult {
  std::string out;
  std::string err;  // the error output, when it was collected apart
  int status = -1;  // the exit status, or 128 + the signal that ended the process
};

struct ChildOptions {
  std::string directory;
  std::vector<std::string> command;  // the program, looked up in PATH, then its arguments
  bool terminal = false;             // standard input, output and error are a pseudo-terminal
  bool separateErrors = false;       // the error output goes to RunResult::err (pipes only)
  bool inputClosed = false;          // no standard input: the program starts without descriptor 0
  int64_t fileSizeLimit = -1;        // bytes a file may reach (RLIMIT_FSIZE), -1 for none
  bool fileSizeSignal = false;       // past that limit SIGXFSZ, at its default, ends the program
                                     // (otherwise it is ignored and the write fails)
  int userId = -1;        // run as this user, with the group of the same number and no other, -1 as
                          // the test's own (a test that sets it runs as root or as that user)
  int extraGroupId = -1;  // with userId: one supplementary group as well
  bool jobShell = false;  // with terminal: the program runs as a job under a small shell, below
  int outputPipeSize = -1;  // bytes the pipe of the standard output holds, -1 for the system's
  // Pipes only: the program leads a process group of its own, so that a stop signal stops it
  // wherever the test runs. Sharing the test's group, it would be in an orphaned group when the
  // test itself leads its session (as under setsid, or a CI runner), and the system discards
  // SIGTSTP sent to such a group.
  bool ownProcessGroup = false;
};

// The job shell: the session leader on the terminal, which runs the program in a process group of
// its own in the foreground, as an interactive shell runs a command. When the program stops
// (Ctrl-Z), the shell takes the terminal back, writes the line "[stopped, terminal as found]"
// or "[stopped, terminal changed]" (whether the program had put the terminal's echo and line
// mode back as they were at the start), puts the starting settings back as a shell puts back its
// own, and reads a line; then it gives the terminal to the program again and continues it, as
// fg does. It ends with the program's exit status (128 + the signal that ended it).

class ChildProcess {
 public:
  // Starts the program, with the name of the test that starts it in RIVER_TEST_NAME
  // ("Suite.Test"); a pipe, terminal or process that cannot be made throws. A directory
  // that cannot be entered ends the child with 126, a program that cannot be started with 127,
  // a user id that cannot be taken with 125.
  explicit ChildProcess(const ChildOptions& options);
  ~ChildProcess();  // a process still running is killed
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes to the standard input; false when not all of it could be written.
  [[nodiscard]] bool Send(const std::string& input);
  // Waits up to `timeoutMs` until the terminal holds nothing that its reader could take: what
  // was sent has been read, by the program or by the console that reads the terminal for it (in
  // line mode only whole lines count). False when the time passes or the process ends first
  // (terminal runs only).
  bool WaitForInputTaken(int timeoutMs);
  // Closes the standard input, so that the program reads its end (pipes only).
  void CloseInput();
  void Signal(int sig);
  // Waits up to `timeoutMs` until the process has stopped (not under a job shell, whose program
  // is no child of the test).
  bool WaitForStop(int timeoutMs);

  // Waits up to `timeoutMs` for output and takes what came: returns the bytes taken, 0 when
  // none came in time, -1 when the output has ended.
  int Read(int timeoutMs);

  // Reads output until it contains `text` (carriage returns aside); false after `timeoutMs`
  // without it, or when the output ends without it.
  bool WaitForOutput(const std::string& text, int timeoutMs);

  // Reads the rest of the output until the process ends. After `timeoutMs` (none when
  // negative) the process is killed and the status is -1. Carriage returns that a terminal adds
  // are dropped.
  RunResult Wait(int timeoutMs);

  // Whether the process has ended, without waiting for it.
  bool Ended();

  // Whether the process ends within `timeoutMs`, its output taken meanwhile.
  bool EndsWithin(int timeoutMs);

  // The output so far, exactly as it came.
  const std::string& output() const { return out_; }

  // The process, for a test that looks at it in /proc.
  pid_t pid() const { return pid_; }

  // The terminal's settings as the process left them (terminal runs only).
  termios Terminal() const;
  // The terminal's settings as they were before the process started (terminal runs only): read
  // after the start, the terminal may already show what the process made of it.
  termios StartingTerminal() const;
  // Changes the terminal's settings, as a shell does while the process is stopped.
  void SetTerminal(const termios& settings) const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  int terminal_ = -1;  // the terminal's own side, kept open here
  termios startingTerminal_{};
  bool outputOpen_ = true;
  std::string out_;
  std::string err_;
  bool done_ = false;
  int status_ = -1;
};

// Polls up to `timeoutMs` until the process has its terminal in single-key mode, line input and
// echo both off, which river enters only after it has shown the question: a key typed before
// that would be echoed by the terminal itself (terminal runs only).
bool WaitForSingleKeyMode(const ChildProcess& child, int timeoutMs);

// Names in `directory` that start with the temporary file prefix: temporary outputs left behind.
std::vector<std::string> TempFilesIn(const std::string& directory);

}  // namespace river::test

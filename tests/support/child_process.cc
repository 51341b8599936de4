// Starting and driving a child process from a test: pipes or a pseudo-terminal, signals, waiting.
#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "platform/temp_file.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

int64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// In the child after fork: changes to `directory` and runs `command`, searching PATH for its
// first word.
[[noreturn]] void ExecIn(const std::string& directory, std::vector<std::string> command) {
  if (chdir(directory.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// The job shell of ChildOptions::jobShell, in the child after fork, on the terminal as its
// standard input and output.
[[noreturn]] void RunJobShell(const std::string& directory, const std::vector<std::string>& command,
                              const termios& starting) {
  // A shell is not stopped by the terminal it takes back, nor by Ctrl-Z.
  signal(SIGTTOU, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  const pid_t job = fork();
  if (job < 0) _exit(125);
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    signal(SIGTTIN, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    ExecIn(directory, command);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(125);
    }
    if (!WIFSTOPPED(status)) {
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    termios found{};
    tcgetattr(STDIN_FILENO, &found);
    const tcflag_t modes = ICANON | ECHO;
    const bool asFound = (found.c_lflag & modes) == (starting.c_lflag & modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &starting);
    const std::string line =
        std::string("\n[stopped, terminal ") + (asFound ? "as found" : "changed") + "]\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) < 0) _exit(125);
    for (char c = 0; c != '\n';) {
      if (read(STDIN_FILENO, &c, 1) != 1) _exit(125);
    }
    tcsetpgrp(STDIN_FILENO, job);
    kill(-job, SIGCONT);
  }
}

void CloseBoth(int fds[2]) {
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  int master = -1;
  if (options.terminal) {
    if (openpty(&master, &terminal_, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    if (tcgetattr(terminal_, &startingTerminal_) != 0) {
      throw std::runtime_error("no terminal to read");
    }
  } else if (pipe(in) != 0 || pipe(out) != 0) {
    throw std::runtime_error("pipe failed");
  } else if (options.outputPipeSize > 0 &&
             fcntl(out[0], F_SETPIPE_SZ, options.outputPipeSize) < 0) {
    throw std::runtime_error("the pipe's size cannot be set");
  }
  if (options.separateErrors && !options.terminal && pipe(err) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // A program that ends before it has read its input must not end the test with it.
  signal(SIGPIPE, SIG_IGN);
  // The test that starts the program, as its failure names it, for a runner that keeps a log of
  // its own (the Windows stage's wine): RIVER_TEST_NAME in the program's environment.
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    setenv("RIVER_TEST_NAME", name.c_str(), 1);
  }
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (options.terminal) {
      close(master);
      setsid();
      ioctl(terminal_, TIOCSCTTY, 0);
      dup2(terminal_, STDIN_FILENO);
      dup2(terminal_, STDOUT_FILENO);
      dup2(terminal_, STDERR_FILENO);
      close(terminal_);
    } else {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      CloseBoth(in);
      CloseBoth(out);
      if (err[1] >= 0) {
        dup2(err[1], STDERR_FILENO);
        CloseBoth(err);
      }
      if (options.inputClosed) close(STDIN_FILENO);
      if (options.ownProcessGroup) setpgid(0, 0);
    }
    // A signal that dumps core must not leave a core file among the files a test compares.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (options.fileSizeLimit >= 0) {
      // Ignored, the signal lets a write past the limit fail with EFBIG.
      signal(SIGXFSZ, options.fileSizeSignal ? SIG_DFL : SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    signal(SIGPIPE, SIG_DFL);
    if (options.userId >= 0) {
      const auto id = static_cast<uid_t>(options.userId);
      const auto extra = static_cast<gid_t>(options.extraGroupId);
      const bool withExtra = options.extraGroupId >= 0;
      if (setgroups(withExtra ? 1 : 0, withExtra ? &extra : nullptr) != 0 && geteuid() == 0) {
        _exit(125);
      }
      if (setgid(id) != 0 || setuid(id) != 0) _exit(125);
    }
    if (options.terminal && options.jobShell) {
      RunJobShell(options.directory, options.command, startingTerminal_);
    }
    ExecIn(options.directory, options.command);
  }
  if (options.terminal) {
    input_ = master;
    output_ = master;
  } else {
    if (options.ownProcessGroup) setpgid(pid_, pid_);  // both sides, whichever runs first
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (err[1] >= 0) {
      close(err[1]);
      errors_ = err[0];
    }
  }
}

ChildProcess::~ChildProcess() {
  if (!done_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_ != output_ && input_ >= 0) close(input_);
  if (output_ >= 0) close(output_);
  if (errors_ >= 0) close(errors_);
  if (terminal_ >= 0) close(terminal_);
}

bool ChildProcess::Send(const std::string& input) {
  return write(input_, input.data(), input.size()) == static_cast<ssize_t>(input.size());
}

bool ChildProcess::WaitForInputTaken(int timeoutMs) {
  if (terminal_ < 0) throw std::runtime_error("no terminal to watch");
  const int64_t end = NowMs() + timeoutMs;
  for (;;) {
    // Bytes written to the terminal reach its side a moment later, on a kernel thread, and only
    // then count as waiting: a poll of this side first waits for that hand-over.
    pollfd side{terminal_, POLLIN, 0};
    (void)poll(&side, 1, 0);
    int waiting = 0;
    if (ioctl(terminal_, TIOCINQ, &waiting) != 0) throw std::runtime_error("no terminal to watch");
    if (waiting == 0) return true;
    if (Ended() || NowMs() >= end) return false;
    Read(10);  // what the program writes meanwhile must not fill the terminal
  }
}

void ChildProcess::CloseInput() {
  if (input_ == output_ || input_ < 0) return;
  close(input_);
  input_ = -1;
}

void ChildProcess::Signal(int sig) {
  kill(pid_, sig);
}

bool ChildProcess::WaitForStop(int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  while (!done_) {
    int status = 0;
    const pid_t got = waitpid(pid_, &status, WUNTRACED | WNOHANG);
    if (got == pid_ && WIFSTOPPED(status)) return true;
    if (got == pid_) {
      done_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return false;
    }
    if (NowMs() >= end) return false;
    Read(10);
  }
  return false;
}

int ChildProcess::Read(int timeoutMs) {
  pollfd fds[2];
  std::string* into[2];
  nfds_t count = 0;
  if (outputOpen_) {
    fds[count] = pollfd{output_, POLLIN, 0};
    into[count++] = &out_;
  }
  if (errors_ >= 0) {
    fds[count] = pollfd{errors_, POLLIN, 0};
    into[count++] = &err_;
  }
  if (count == 0) return -1;
  if (poll(fds, count, timeoutMs) <= 0) return 0;
  int taken = 0;
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    char buffer[4096];
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      into[i]->append(buffer, static_cast<size_t>(n));
      taken += static_cast<int>(n);
    } else if (fds[i].fd == output_) {
      outputOpen_ = false;  // a terminal's side stays open for input and settings
    } else {
      close(errors_);
      errors_ = -1;
    }
  }
  return taken == 0 && !outputOpen_ && errors_ < 0 ? -1 : taken;
}

bool ChildProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  while (WithoutCarriageReturns(out_).find(text) == std::string::npos) {
    if (NowMs() >= end || Read(20) < 0) return false;
  }
  return true;
}

RunResult ChildProcess::Wait(int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  while (!done_) {
    if (Read(20) < 0) usleep(1000);
    int status = 0;
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      done_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (timeoutMs >= 0 && NowMs() >= end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      done_ = true;
      status_ = -1;
    }
  }
  // What the process wrote before it ended may still be on its way: a pipe tells its end, a
  // terminal only falls silent.
  while (Read(terminal_ >= 0 ? 200 : 50) > 0) {
  }
  return RunResult{terminal_ >= 0 ? WithoutCarriageReturns(out_) : out_, err_, status_};
}

bool ChildProcess::Ended() {
  int status = 0;
  if (!done_ && waitpid(pid_, &status, WNOHANG) == pid_) {
    done_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return done_;
}

bool ChildProcess::EndsWithin(int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  while (!Ended()) {
    if (NowMs() >= end) return false;
    if (Read(20) < 0) usleep(1000);
  }
  return true;
}

termios ChildProcess::Terminal() const {
  termios settings{};
  if (terminal_ < 0 || tcgetattr(terminal_, &settings) != 0) {
    throw std::runtime_error("no terminal to read");
  }
  return settings;
}

void ChildProcess::SetTerminal(const termios& settings) const {
  if (terminal_ < 0 || tcsetattr(terminal_, TCSANOW, &settings) != 0) {
    throw std::runtime_error("no terminal to set");
  }
}

termios ChildProcess::StartingTerminal() const {
  if (terminal_ < 0) throw std::runtime_error("no terminal to read");
  return startingTerminal_;
}

std::vector<std::string> TempFilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::string& name : EntryNames(directory)) {
    if (name.rfind(kTempFilePrefix, 0) == 0) names.push_back(name);
  }
  return names;
}

bool WaitForSingleKeyMode(const ChildProcess& child, int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  while ((child.Terminal().c_lflag & (ICANON | ECHO)) != 0) {
    if (NowMs() >= end) return false;
    usleep(10000);
  }
  return true;
}

}  // namespace river::test

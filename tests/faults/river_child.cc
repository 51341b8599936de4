// Driving a river process from a test: pipes or a pseudo-terminal, signals, waiting.
#include "faults/river_child.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/temp_file.h"

namespace river::test {
namespace {

// The monotonic clock keeps deadlines right when the wall clock is changed during a wait.
int64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A terminal normally turns "\n" into "\r\n" on output, so dropping "\r" lets one expected text
// match both pipe and terminal runs. Any "\r" the process wrote itself goes too.
std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

}  // namespace

RiverChild::RiverChild(const ChildOptions& options) {
  std::vector<std::string> command{RiverBinary()};
  command.insert(command.end(), options.args.begin(), options.args.end());
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int master = -1;
  if (options.terminal) {
    if (openpty(&master, &terminal_, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
  } else if (pipe(in) != 0 || pipe(out) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // With SIGPIPE ignored, writing to a process that has closed its input makes write fail, so Send
  // throws instead of the test itself being killed. An ignored signal stays ignored across exec,
  // so the child restores the default below.
  signal(SIGPIPE, SIG_IGN);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (options.terminal) {
      close(master);
      // Only a session leader can take a controlling terminal, so this must precede TIOCSCTTY.
      setsid();
      ioctl(terminal_, TIOCSCTTY, 0);
      dup2(terminal_, STDIN_FILENO);
      dup2(terminal_, STDOUT_FILENO);
      close(terminal_);
    } else {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      // A write end of its own input left open in the child would keep it from ever seeing end of
      // file there.
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
    }
    if (options.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    signal(SIGPIPE, SIG_DFL);
    ExecIn(options.directory, command);
  }
  if (options.terminal) {
    // Both fields hold one descriptor here, which is why the destructor compares them before
    // closing.
    input_ = master;
    output_ = master;
  } else {
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
}

RiverChild::~RiverChild() {
  // Once Wait has reaped the process its pid may belong to another, so it must not be signalled
  // again.
  if (!done_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_ != output_ && input_ >= 0) close(input_);
  if (output_ >= 0) close(output_);
  if (terminal_ >= 0) close(terminal_);
}

void RiverChild::Send(const std::string& input) {
  if (write(input_, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("cannot write to the child");
  }
}

void RiverChild::Signal(int sig) {
  kill(pid_, sig);
}

// Makes at most one read of up to 4096 bytes. Timeout, end of file and error all leave out_
// unchanged, which Wait takes as the end of the output.
void RiverChild::ReadSome(int timeoutMs) {
  pollfd fd{output_, POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(output_, buffer, sizeof buffer);
  if (n > 0) out_.append(buffer, static_cast<size_t>(n));
}

bool RiverChild::WaitForOutput(const std::string& text, int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  // The search covers everything read since the start, so text that arrived earlier matches at
  // once, even with a timeout of 0.
  while (WithoutCarriageReturns(out_).find(text) == std::string::npos) {
    if (NowMs() >= end) return false;
    ReadSome(20);
  }
  return true;
}

RunResult RiverChild::Wait(int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  while (!done_) {
    // Reading between the checks keeps the process from blocking on a full pipe and so never
    // ending.
    ReadSome(20);
    int status = 0;
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      done_ = true;
      // Death by a signal is reported as shells do: SIGKILL, 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (NowMs() >= end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      done_ = true;
      status_ = -1;
    }
  }
  // What the process wrote before it ended is still waiting to be read.
  for (;;) {
    const size_t before = out_.size();
    ReadSome(50);
    if (out_.size() == before) break;
  }
  return RunResult{WithoutCarriageReturns(out_), status_};
}

termios RiverChild::Terminal() const {
  termios settings{};
  // The descriptor kept open here still answers after the process has ended; in pipe runs it is
  // -1.
  if (terminal_ < 0 || tcgetattr(terminal_, &settings) != 0) {
    throw std::runtime_error("no terminal to read");
  }
  return settings;
}

std::vector<std::string> TempFilesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.rfind(kTempFilePrefix, 0) == 0) names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

bool WaitForEntry(const std::string& directory, const std::string& prefix, int timeoutMs) {
  const int64_t end = NowMs() + timeoutMs;
  for (;;) {
    // A directory that can't be opened counts as not holding the entry yet, and is tried again
    // until the deadline.
    if (DIR* dir = opendir(directory.c_str())) {
      bool found = false;
      while (const dirent* entry = readdir(dir)) {
        if (std::string(entry->d_name).rfind(prefix, 0) == 0) found = true;
      }
      closedir(dir);
      if (found) return true;
    }
    if (NowMs() >= end) return false;
    usleep(10000);
  }
}

}  // namespace river::test

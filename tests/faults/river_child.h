// A river process that a test drives while it runs: its standard input and output are pipes or
// one pseudo-terminal, it may run under a file size limit, and the test can send it keys and
// signals, wait for lines of its output, and collect its exit status.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace river::test {

struct ChildOptions {
  std::string directory;
  std::vector<std::string> args;
  bool terminal = false;       // standard input and output are a pseudo-terminal
  int64_t fileSizeLimit = -1;  // bytes a file may reach (RLIMIT_FSIZE), -1 for none
};

class RiverChild {
 public:
  explicit RiverChild(const ChildOptions& options);
  ~RiverChild();  // a process still running is killed
  RiverChild(const RiverChild&) = delete;
  RiverChild& operator=(const RiverChild&) = delete;

  void Send(const std::string& input);
  void Signal(int sig);

  // Reads output until it contains `text`; false after `timeoutMs` without it.
  bool WaitForOutput(const std::string& text, int timeoutMs);

  // Reads the rest of the output until the process ends. After `timeoutMs` the process is
  // killed and the status is -1. Carriage returns that a terminal adds are dropped.
  RunResult Wait(int timeoutMs);

  // The terminal's settings as the process left them (terminal runs only).
  termios Terminal() const;

 private:
  void ReadSome(int timeoutMs);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int terminal_ = -1;  // the terminal's own side, kept open here
  std::string out_;
  bool done_ = false;
  int status_ = -1;
};

// Polls up to `timeoutMs` until `directory` holds an entry whose name starts with `prefix`.
bool WaitForEntry(const std::string& directory, const std::string& prefix, int timeoutMs);

// Names in `directory` that start with the temporary file prefix: temporary outputs left behind.
std::vector<std::string> TempFilesIn(const std::string& directory);

}  // namespace river::test

// Holding a run at its first read of one file: every read of that file, by any process, waits in
// the kernel until the test lets it through (fanotify's permission events, which need root), so
// that a test can look at the folder, or signal the run, while it stands there. The held read
// may then go on while every later read of a file in a given folder is held, until the release.
// The test itself must not read a held file meanwhile.
#pragma once

#include <string>
#include <vector>

namespace river::test {

class ReadHold {
 public:
  // Holds reads of the existing file `path` from now on.
  explicit ReadHold(const std::string& path);
  ~ReadHold();  // lets everything through
  ReadHold(const ReadHold&) = delete;
  ReadHold& operator=(const ReadHold&) = delete;

  // Why reads cannot be held here (not root, no fanotify), or empty when they are.
  const std::string& why() const { return why_; }

  // Waits up to `timeoutMs` until a process reads the file: true once a read is held.
  bool WaitForRead(int timeoutMs);

  // Lets the held reads go on, and holds from now on every read of a file in `directory` (the
  // held file's own as well) until Release; false when such reads cannot be held.
  bool PassHoldingEveryReadIn(const std::string& directory);

  // Lets the held reads and every later one through.
  void Release();

 private:
  void Pass();  // answers the events taken

  int group_ = -1;
  std::vector<int> held_;  // the events' descriptors, each answered on release
  std::string why_;
};

}  // namespace river::test

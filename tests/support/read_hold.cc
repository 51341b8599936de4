// ReadHold on fanotify: a group of the content class marks the file, and then the folder's
// files, for access permission events; the events taken are answered on passing or release, and
// closing the group answers those never taken and lets every later read through.
#include "support/read_hold.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace river::test {

ReadHold::ReadHold(const std::string& path) {
  group_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
  if (group_ < 0) {
    why_ = std::string("reads cannot be held here (fanotify needs root): ") + std::strerror(errno);
    return;
  }
  if (fanotify_mark(group_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, path.c_str()) != 0) {
    why_ = "reads of " + path + " cannot be held: " + std::strerror(errno);
    close(group_);
    group_ = -1;
  }
}

ReadHold::~ReadHold() {
  Release();
}

bool ReadHold::WaitForRead(int timeoutMs) {
  if (group_ < 0) return false;
  pollfd wait{group_, POLLIN, 0};
  if (poll(&wait, 1, timeoutMs) <= 0) return false;
  alignas(fanotify_event_metadata) char buffer[4096];
  const ssize_t n = read(group_, buffer, sizeof buffer);
  if (n <= 0) return false;
  auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
  for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
    if (event->fd >= 0) held_.push_back(event->fd);
  }
  return !held_.empty();
}

void ReadHold::Pass() {
  for (const int fd : held_) {
    const fanotify_response answer{fd, FAN_ALLOW};
    (void)!write(group_, &answer, sizeof answer);
    close(fd);
  }
  held_.clear();
}

bool ReadHold::PassHoldingEveryReadIn(const std::string& directory) {
  // The later reads are never taken from the group: closing it answers them.
  const bool marked =
      group_ >= 0 && fanotify_mark(group_, FAN_MARK_ADD, FAN_ACCESS_PERM | FAN_EVENT_ON_CHILD,
                                   AT_FDCWD, directory.c_str()) == 0;
  Pass();
  return marked;
}

void ReadHold::Release() {
  Pass();
  if (group_ >= 0) close(group_);
  group_ = -1;
}

}  // namespace river::test

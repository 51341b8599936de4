// POSIX folder locks: flock on a descriptor of the open directory. The system drops the lock
// when the descriptor closes, at the latest when the process ends, even by SIGKILL.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/text.h"
#include "platform/lock.h"

namespace river {
namespace {

std::string NativeFolder(const std::string& folder) {
  return ForwardSlashes(folder.empty() ? "." : folder);
}

FolderId IdOf(const struct stat& info) {
  return FolderId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

bool GetFolderId(const std::string& folder, FolderId* id) {
  struct stat info;
  if (stat(NativeFolder(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  *id = IdOf(info);
  return true;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

bool FolderLock::Open(const std::string& folder) {
  const int fd = open(NativeFolder(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    close(fd);
    return false;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  id_ = IdOf(info);
  return true;
}

FolderLock::Result FolderLock::TryTake() {
  if (fd_ < 0) return kUnavailable;
  int result;
  do {
    result = flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    held_ = true;
    return kTaken;
  }
  return errno == EWOULDBLOCK ? kBusy : kUnavailable;
}

bool FolderLock::Take() {
  if (fd_ < 0) return false;
  int result;
  do {
    result = flock(fd_, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  held_ = result == 0;
  return held_;
}

}  // namespace river

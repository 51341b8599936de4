// Exclusive locks on folders, taken by one process at a time and waited for by the others, so
// that runs of this program that share a folder run one after another. A lock leaves nothing
// behind, in the folder or elsewhere, however the process ends: on POSIX it is an advisory lock
// on the open directory, on Windows a named mutex derived from the folder's identity.
#pragma once

#include <cstdint>
#include <string>

namespace river {

// What tells one folder from every other on this machine: the device and inode on POSIX, the
// volume serial number and file index on Windows. Ordered, so that locks are taken in one order.
struct FolderId {
  uint64_t volume = 0;
  uint64_t index = 0;
};

inline bool operator==(const FolderId& a, const FolderId& b) {
  return a.volume == b.volume && a.index == b.index;
}
inline bool operator<(const FolderId& a, const FolderId& b) {
  return a.volume != b.volume ? a.volume < b.volume : a.index < b.index;
}

// The identity of the existing folder `folder` (empty for the current one, or a drive with its
// ":" for that drive's current one), through any links. False when there is none.
bool GetFolderId(const std::string& folder, FolderId* id);

// The lock of one folder, held from a successful TryTake or Take until the object goes, and in
// any case no longer than the process lives.
class FolderLock {
 public:
  enum Result { kTaken, kBusy, kUnavailable };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Opens the existing folder `folder` (as GetFolderId takes it) for locking; false when it
  // cannot be opened, as when there is no such folder or it may not be read.
  bool Open(const std::string& folder);
  const FolderId& id() const { return id_; }

  // Takes the lock at once when no other process holds it: kBusy when one does, kUnavailable
  // when the system cannot lock this folder at all.
  Result TryTake();
  // Waits until no other process holds the lock and takes it; false when it cannot be taken.
  bool Take();

 private:
  FolderId id_;
#ifdef _WIN32
  void* mutex_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool held_ = false;
};

}  // namespace river

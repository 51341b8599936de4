// POSIX half of the temporary file: mkstemp beside the target, the old file's permission bits
// and owner before the first byte, unlink from the signal handler, fsync before the rename and
// of the directory after it (or of its whole file system, where the directory cannot be read).
// The name listings of the file layer are told of every entry made, renamed or removed here.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/interrupt.h"
#include "platform/temp_file.h"

namespace river {
namespace {

// The name that a signal removes. Changed only while signals are held; the buffer is made once
// and never freed, so the handler never reads memory that moves.
std::vector<char>* gGuardedName = nullptr;
volatile sig_atomic_t gHaveGuarded = 0;

void RemoveGuarded() {
  if (gHaveGuarded) unlink(gGuardedName->data());
}

void Forget() {
  HoldSignals();
  gHaveGuarded = 0;
  ReleaseSignals();
}

// The file mode creation mask, read once: it can be read only by setting it, and no part of this
// program changes it.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    const mode_t m = umask(0);
    umask(m);
    return m;
  }();
  return mask;
}

// Gives the new file what the file it replaces has: its permission bits, and its owner and
// group as far as this process may set them. Anything else in the target's place (nothing, a
// link, a FIFO) leaves the permissions of any new file. mkstemp made it 0600, so it is never
// more open than either while it is written.
void TakeOver(int fd, const std::string& target) {
  struct stat old;
  if (lstat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    fchmod(fd, 0666 & ~ProcessUmask());
    return;
  }
  // Only root may give a file away; anyone may pass it to a group they belong to.
  if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  // After the owner, since changing it clears the set-id bits.
  fchmod(fd, old.st_mode & 07777);
}

// Waits until the directory's entries are on the device, so that a rename in it survives a
// crash. A file system that cannot sync a directory says EINVAL; there is nothing more to do. A
// directory that may be written but not read cannot be opened to be synced: then the whole file
// system that holds it is, through `file`, a descriptor of the renamed file.
bool SyncDirectory(const std::string& directory, int file) {
  const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
#ifdef __linux__
    return errno == EACCES && syncfs(file) == 0;
#else
    (void)file;
    if (errno != EACCES) return false;
    sync();
    return true;
#endif
  }
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  return close(fd) == 0 && synced;
}

}  // namespace

TempFile::TempFile(const std::string& target, Sync sync, NameClash* clash)
    : target_(target), sync_(sync) {
  const std::string resolved = ResolvePath(target, clash);
  if (resolved.empty()) return;
  if (gGuardedName == nullptr) gGuardedName = new std::vector<char>();
  SetInterruptCleanup(RemoveGuarded);
  const std::string pattern = DirectoryOf(target) + kTempFilePrefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const EntryChange change(pattern);
  // A signal between creating the file and guarding it would leave it behind.
  HoldSignals();
  const int fd = mkstemp(name.data());
  if (fd >= 0) {
    *gGuardedName = name;
    gHaveGuarded = 1;
  }
  ReleaseSignals();
  if (fd < 0) return;
  path_ = name.data();
  change.Made(path_, true);
  TakeOver(fd, resolved);
  file_.reset(fdopen(fd, "wb"));
  if (!file_) close(fd);  // the destructor removes the name
}

TempFile::~TempFile() {
  if (path_.empty()) return;
  file_.reset();
  const EntryChange change(path_);
  if (unlink(path_.c_str()) == 0) change.Made(path_, false);
  Forget();
}

TempFile::Outcome TempFile::PutInPlace() {
  std::FILE* raw = file_.get();
  if (raw == nullptr) return kCannotWrite;
  const bool durable = sync_ == kSynced;
  const bool synced = std::fflush(raw) == 0 && (!durable || fsync(fileno(raw)) == 0);
  // Kept past the close, for a directory that can be synced only through its file system.
  const int kept = durable ? dup(fileno(raw)) : -1;
  if (!CloseChecked(file_) || !synced || (durable && kept < 0)) {
    if (kept >= 0) close(kept);
    return kCannotWrite;
  }
  const std::string resolved = ResolvePath(target_);
  const EntryChange change(path_);
  if (std::rename(path_.c_str(), resolved.c_str()) != 0) {
    if (kept >= 0) close(kept);
    return kCannotReplace;
  }
  change.Made(path_, false);
  change.Made(resolved, true);
  path_.clear();
  Forget();
  if (!durable) return kReplaced;
  const bool directorySynced = SyncDirectory(DirectoryOf(resolved), kept);
  return close(kept) == 0 && directorySynced ? kReplaced : kCannotWrite;
}

}  // namespace river

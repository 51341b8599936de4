// POSIX half of the temporary file. A side file (kNotSynced) is made on Linux with O_TMPFILE,
// nameless until it is complete, and then linked in under its own name, or, where that name
// exists, under a temporary name that is renamed over it. Every other file, and a side file where
// the file system makes no anonymous files, is created exclusively under a unique name with its
// final permission bits (and the old file's owner) before the first byte, unlinked by the signal
// handler, synced before the rename and its directory after it (or its whole file system, where
// the directory cannot be read). The name listings of the file layer are told of every entry
// made, renamed or removed here.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/fast_copy.h"
#include "platform/interrupt.h"
#include "platform/temp_file.h"

namespace river {
namespace {

// The name that a signal removes. Set only while signals are held (cleared by one store); the
// buffer is made once and never freed, so the handler never reads memory that moves.
std::vector<char>* gGuardedName = nullptr;
volatile sig_atomic_t gHaveGuarded = 0;

void RemoveGuarded() {
  if (gHaveGuarded) unlink(gGuardedName->data());
}

void Guard() {
  if (gGuardedName == nullptr) gGuardedName = new std::vector<char>();
  SetInterruptCleanup(RemoveGuarded);
}

// One store, which a signal cannot come in the middle of; the name stays as it was.
void Forget() {
  gHaveGuarded = 0;
}

// A name beside `directory` that no earlier call gave: the prefix, then twelve letters and
// digits from a generator seeded once by the clock, the process and an address.
std::string UniqueName(const std::string& directory) {
  static uint64_t state = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
           (static_cast<uint64_t>(getpid()) << 40) ^ reinterpret_cast<uintptr_t>(&now);
  }();
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  state = state * 6364136223846793005u + 1442695040888963407u;  // a step of a 64-bit LCG
  uint64_t bits = state ^ (state >> 29);
  std::string name = directory + kTempFilePrefix;
  for (int i = 0; i < 12; ++i, bits /= 62) name.push_back(kLetters[bits % 62]);
  return name;
}

// Makes the named file beside `directory` with the permission bits `mode` (the mask applied) and
// guards it: its descriptor, or -1 with `path` empty.
int CreateNamed(const std::string& directory, mode_t mode, std::string* path) {
  Guard();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = UniqueName(directory);
    std::vector<char> guarded(name.begin(), name.end());
    guarded.push_back('\0');
    // A signal between creating the file and guarding it would leave it behind.
    HoldSignals();
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      gGuardedName->swap(guarded);
      gHaveGuarded = 1;
    }
    ReleaseSignals();
    if (fd >= 0) {
      *path = std::move(name);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  path->clear();
  return -1;
}

// Gives the new file what the regular file it replaces has: its permission bits, and its owner and
// group as far as this process may set them. Anything else in the target's place (nothing, a link,
// a FIFO) leaves it as any new file is.
void TakeOver(int fd, const NameForChange& old) {
  if (!old.regular) return;
  // Only root may give a file away; anyone may pass it to a group they belong to.
  static const int64_t user = static_cast<int64_t>(geteuid());
  static const int64_t group = static_cast<int64_t>(getegid());
  if (old.owner != user || old.group != group) {
    if (fchown(fd, static_cast<uid_t>(old.owner), static_cast<gid_t>(old.group)) != 0) {
      (void)fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(old.group));
    }
  }
  // After the owner, since changing it clears the set-id bits; always, since a default ACL of
  // the folder, and not only the mask, may have chosen the new file's bits.
  fchmod(fd, static_cast<mode_t>(old.mode));
}

// The permission bits that a file about to replace `old` is made with: never more open than the
// old file while it is written, and for any other entry those of any new file.
mode_t CreationMode(const NameForChange& old) {
  return old.regular ? static_cast<mode_t>(old.mode & 0777) : 0666;
}

// A file of the directory with no name, for reading and writing; -1 where the system makes none.
// A folder whose file system refused one is not asked again.
int OpenAnonymous(const std::string& directory) {
#if defined(__linux__) && defined(O_TMPFILE)
  static std::string* refused = new std::string();
  static bool someRefused = false;
  if (someRefused && *refused == directory) return -1;
  const int fd =
      open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    *refused = directory;
    someRefused = true;
  }
  return fd;
#else
  (void)directory;
  return -1;
#endif
}

// Links the anonymous file `fd` in as `path`, which must not exist: through /proc, as any user
// may, or else by the descriptor itself, which needs a privilege. False with errno set (EEXIST:
// an entry of that name stands there) when it cannot.
bool LinkAnonymous(int fd, const std::string& path) {
#if defined(__linux__) && defined(O_TMPFILE)
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
#else
  (void)fd, (void)path;
  errno = ENOSYS;
  return false;
#endif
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
  if (sync == kNotSynced) {
    fd_ = OpenAnonymous(DirectoryOf(target));
    anonymous_ = fd_ >= 0;
    if (anonymous_) return;
  }
  const NameForChange name = NameForChange::Of(target, clash);
  if (name.path.empty()) return;
  fd_ = CreateNamed(DirectoryOf(target), CreationMode(name), &path_);
  if (fd_ < 0) return;
  name.change.Made(path_, true, false);
  TakeOver(fd_, name);
}

TempFile::~TempFile() {
  CloseFile();
  if (path_.empty()) return;
  const EntryChange change(path_);
  if (unlink(path_.c_str()) == 0) change.Made(path_, false, false);
  Forget();
}

std::FILE* TempFile::get() const {
  if (!file_ && fd_ >= 0) file_.reset(fdopen(fd_, "wb"));
  return file_.get();
}

bool TempFile::CloseFile() {
  if (fd_ < 0) return false;
  const int fd = fd_;
  fd_ = -1;
  if (file_) return CloseChecked(file_);
  return close(fd) == 0;
}

TempFile::Outcome TempFile::PutInPlace(NameClash* clash) {
  if (fd_ < 0) return kCannotWrite;
  if (file_ && std::fflush(file_.get()) != 0) return kCannotWrite;
  if (sync_ == kSynced && fsync(fd_) != 0) return kCannotWrite;
  if (anonymous_) return LinkInPlace(clash);
  const std::string resolved = ResolvePath(target_, clash);
  if (resolved.empty()) {
    CloseFile();
    return kCannotReplace;
  }
  return RenameInPlace(resolved);
}

// The anonymous file, complete, takes the target's place: linked in under a name that does not
// exist, or given a temporary name that is renamed over the entry there. Where the file cannot be
// linked at all, its bytes go into a named temporary file instead.
TempFile::Outcome TempFile::LinkInPlace(NameClash* clash) {
  NameForChange name = NameForChange::Of(target_, clash);
  if (name.path.empty()) return kCannotReplace;
  if (!name.exists) {
    if (LinkAnonymous(fd_, name.path)) {
      anonymous_ = false;
      name.change.Made(name.path, true, false);
      if (CloseFile()) return kReplaced;
      // The bytes may not all have reached the file: the name goes again, as it was.
      const EntryChange change(name.path);
      if (unlink(name.path.c_str()) == 0) change.Made(name.path, false, false);
      return kCannotWrite;
    }
    if (errno == EEXIST) {
      // Made since the look-up: replaced as an entry, as any other.
      name = NameForChange::Of(target_, clash);
      if (name.path.empty()) return kCannotReplace;
    }
  }
  TakeOver(fd_, name);
  const std::string directory = DirectoryOf(target_);
  Guard();
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    std::string temporary = UniqueName(directory);
    std::vector<char> guarded(temporary.begin(), temporary.end());
    guarded.push_back('\0');
    const EntryChange change(temporary);
    HoldSignals();
    const bool linked = LinkAnonymous(fd_, temporary);
    if (linked) {
      gGuardedName->swap(guarded);
      gHaveGuarded = 1;
    }
    ReleaseSignals();
    if (linked) {
      path_ = std::move(temporary);
      change.Made(path_, true, false);
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (path_.empty()) {
    // No link here (no /proc, and no privilege to link by the descriptor): a copy instead.
    const off_t size = lseek(fd_, 0, SEEK_END);
    const EntryChange change(directory + kTempFilePrefix);
    const int named = CreateNamed(directory, CreationMode(name), &path_);
    if (named < 0) return kCannotWrite;
    change.Made(path_, true, false);
    TakeOver(named, name);
    const bool copied = size >= 0 && FastCopyDescriptors(fd_, 0, named, 0, size) == size;
    CloseFile();
    fd_ = named;
    if (!copied) return kCannotWrite;
  }
  anonymous_ = false;
  return RenameInPlace(name.path);
}

// Closes the named temporary file and renames it over `resolved`, which keeps its name.
TempFile::Outcome TempFile::RenameInPlace(const std::string& resolved) {
  const bool durable = sync_ == kSynced;
  // Kept past the close, for a directory that can be synced only through its file system.
  const int kept = durable ? dup(fd_) : -1;
  if (!CloseFile() || (durable && kept < 0)) {
    if (kept >= 0) close(kept);
    return kCannotWrite;
  }
  const EntryChange change(path_);
  if (std::rename(path_.c_str(), resolved.c_str()) != 0) {
    if (kept >= 0) close(kept);
    return kCannotReplace;
  }
  change.Made(path_, false, false);
  change.Made(resolved, true, durable);
  path_.clear();
  Forget();
  if (!durable) return kReplaced;
  const bool directorySynced = SyncDirectory(DirectoryOf(resolved), kept);
  return close(kept) == 0 && directorySynced ? kReplaced : kCannotWrite;
}

}  // namespace river

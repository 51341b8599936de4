// POSIX half of the temporary file: mkstemp beside the target, unlink from the signal handler,
// fsync before the rename.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

TempFile::TempFile(const std::string& target) : target_(target) {
  if (gGuardedName == nullptr) gGuardedName = new std::vector<char>();
  SetInterruptCleanup(RemoveGuarded);
  const std::string pattern = DirectoryOf(target) + kTempFilePrefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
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
  file_.reset(fdopen(fd, "wb"));
  if (!file_) {
    close(fd);
    return;  // the destructor removes the name
  }
  // A fresh file gets the usual permissions of a new file rather than mkstemp's private ones.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

TempFile::~TempFile() {
  if (path_.empty()) return;
  file_.reset();
  unlink(path_.c_str());
  Forget();
}

TempFile::Outcome TempFile::PutInPlace() {
  std::FILE* raw = file_.get();
  const bool synced = raw != nullptr && std::fflush(raw) == 0 && fsync(fileno(raw)) == 0;
  if (!CloseChecked(file_) || !synced) return kCannotWrite;
  if (std::rename(path_.c_str(), ResolvePath(target_).c_str()) != 0) return kCannotReplace;
  path_.clear();
  Forget();
  return kReplaced;
}

}  // namespace river

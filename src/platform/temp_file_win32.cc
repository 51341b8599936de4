// Windows half of the temporary file: CreateFileW with CREATE_NEW beside the target, under the
// process id and a counter, shared for deleting so that the console handler can remove it while
// it is open; _commit before MoveFileExW (for a file put in place with kSynced). Names go to the
// system as UTF-16, long ones in the "\\?\" form.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/interrupt.h"
#include "platform/temp_file.h"
#include "platform/utf16_win32.h"

namespace river {
namespace {

// The name that the console handler removes, as the system takes it, changed only while signals
// are held.
std::wstring* gGuardedName = nullptr;
bool gHaveGuarded = false;

void RemoveGuarded() {
  // The file is open with delete sharing: it goes when the process closes it on the way out.
  if (gHaveGuarded) DeleteFileW(gGuardedName->c_str());
}

void Forget() {
  HoldSignals();
  gHaveGuarded = false;
  ReleaseSignals();
}

// A new file under a unique name starting with `prefix`, or INVALID_HANDLE_VALUE; `name` is that
// name in UTF-8 and `wide` as the system takes it. The process id and a counter make the name
// unique here; CREATE_NEW makes it exclusive, so a name that someone else holds is passed over.
HANDLE CreateUnique(const std::string& prefix, std::string* name, std::wstring* wide) {
  static unsigned counter = 0;
  const DWORD pid = GetCurrentProcessId();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%lx-%x", static_cast<unsigned long>(pid), ++counter);
    *name = prefix + suffix;
    *wide = SystemPath(*name);
    if (wide->empty()) break;
    const HANDLE handle = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

TempFile::TempFile(const std::string& target, Sync sync, NameClash* /*clash*/)
    : target_(target), sync_(sync) {
  if (gGuardedName == nullptr) gGuardedName = new std::wstring();
  SetInterruptCleanup(RemoveGuarded);
  std::string name;
  std::wstring wide;
  // A signal between creating the file and guarding it would leave it behind.
  HoldSignals();
  const HANDLE handle = CreateUnique(DirectoryOf(target) + kTempFilePrefix, &name, &wide);
  if (handle != INVALID_HANDLE_VALUE) {
    gGuardedName->swap(wide);
    gHaveGuarded = true;
  }
  ReleaseSignals();
  if (handle == INVALID_HANDLE_VALUE) return;
  path_ = name;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return;  // the destructor removes the name
  }
  file_.reset(_fdopen(fd, "w+b"));
  if (!file_) {
    _close(fd);
    return;
  }
  fd_ = fd;
}

TempFile::~TempFile() {
  if (path_.empty()) return;
  CloseFile();
  DeleteFileW(SystemPath(path_).c_str());
  Forget();
}

std::FILE* TempFile::get() const {
  return file_.get();
}

bool TempFile::CloseFile() {
  fd_ = -1;
  return CloseChecked(file_);
}

TempFile::Outcome TempFile::PutInPlace(NameClash* /*clash*/) {
  std::FILE* raw = file_.get();
  const bool durable = sync_ == kSynced;
  const bool synced =
      raw != nullptr && std::fflush(raw) == 0 && (!durable || _commit(_fileno(raw)) == 0);
  if (!CloseFile() || !synced) return kCannotWrite;
  // A rename takes the name it is given, so the existing spelling is given. It replaces a link of
  // the target's name as the entry it is, never the file the link leads to.
  const std::wstring from = SystemPath(path_);
  const std::wstring to = SystemPath(ResolvePath(target_));
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  if (to.empty() || MoveFileExW(from.c_str(), to.c_str(), flags) == 0) return kCannotReplace;
  path_.clear();
  Forget();
  return kReplaced;
}

}  // namespace river

// Windows folder locks: a named mutex whose name holds the folder's volume serial number and
// file index, so that every spelling of one folder names one mutex and no file is made. The
// system releases a mutex whose owner ends, however it ends; the next waiter then owns it.
#include <windows.h>

#include <string>

#include "platform/lock.h"
#include "platform/utf16_win32.h"

namespace river {
namespace {

// "" is the current folder and "C:" the current one of drive C:, which CreateFileW takes as
// "." and "C:.".
std::wstring FolderPath(const std::string& folder) {
  if (folder.empty()) return L".";
  if (folder.size() == 2 && folder[1] == ':') return SystemPath(folder + ".");
  return SystemPath(folder);
}

// Sixteen hexadecimal digits of `value`.
std::wstring Hex(uint64_t value) {
  std::wstring text(16, L'0');
  for (int i = 15; i >= 0; --i, value >>= 4)
    text[static_cast<size_t>(i)] = L"0123456789abcdef"[value & 15];
  return text;
}

}  // namespace

bool GetFolderId(const std::string& folder, FolderId* id) {
  EntryFacts facts;
  if (!GetEntryFacts(FolderPath(folder), &facts) || !facts.directory) return false;
  id->volume = facts.volume;
  id->index = facts.index;
  return true;
}

FolderLock::~FolderLock() {
  if (mutex_ == nullptr) return;
  if (held_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

bool FolderLock::Open(const std::string& folder) {
  FolderId id;
  if (!GetFolderId(folder, &id)) return false;
  const std::wstring name = L"Local\\river-folder-" + Hex(id.volume) + L"-" + Hex(id.index);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return false;
  if (mutex_ != nullptr) CloseHandle(mutex_);
  mutex_ = mutex;
  id_ = id;
  return true;
}

FolderLock::Result FolderLock::TryTake() {
  if (mutex_ == nullptr) return kUnavailable;
  const DWORD result = WaitForSingleObject(mutex_, 0);
  if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
    held_ = true;
    return kTaken;
  }
  return result == WAIT_TIMEOUT ? kBusy : kUnavailable;
}

bool FolderLock::Take() {
  if (mutex_ == nullptr) return false;
  const DWORD result = WaitForSingleObject(mutex_, INFINITE);
  held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
  return held_;
}

}  // namespace river

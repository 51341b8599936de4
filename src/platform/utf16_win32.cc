// UTF-8 and UTF-16 conversions for the Windows platform files, long paths in the "\\?\"
// form, and the facts of an entry.
#include "platform/utf16_win32.h"

#include <windows.h>

#include <climits>

namespace river {

bool WideFromUtf8(const std::string& text, std::wstring* wide) {
  // The system call fails on a length of zero, which the check of `n` below would take for invalid
  // text.
  if (text.empty()) {
    wide->clear();
    return true;
  }
  if (text.size() > INT_MAX) return false;
  const int size = static_cast<int>(text.size());
  // Without a buffer the call returns the number of units needed. As the length is passed
  // explicitly, no terminator is counted and `result` needs no trimming.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return false;
  std::wstring result(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, result.data(), n) !=
      n) {
    return false;
  }
  *wide = std::move(result);
  return true;
}

bool Utf8FromWide(const wchar_t* wide, size_t length, std::string* text) {
  if (length == 0) {
    text->clear();
    return true;
  }
  // The system call takes an int, so a greater length would not survive the cast below.
  if (length > INT_MAX) return false;
  const int size = static_cast<int>(length);
  const int n =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  std::string result(static_cast<size_t>(n), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, size, result.data(), n, nullptr,
                          nullptr) != n) {
    return false;
  }
  *text = std::move(result);
  return true;
}

std::wstring SystemPath(const std::string& path) {
  std::wstring wide;
  if (!WideFromUtf8(path, &wide) || wide.empty()) return std::wstring();
  // A path in the "\\?\" or "\\.\" form already goes to the system as it stands.
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  // This size counts the terminator, while the second call returns the length without it. A second
  // result of `needed` or more means that the full path grew in between, as when the current
  // directory changes, and `full` was not filled.
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  // MAX_PATH is 260 with the terminator: a full path of 259 units leaves the path as typed, one of
  // 260 gets the prefix.
  if (full.size() < MAX_PATH) return wide;
  // The share's own two backslashes are dropped: "\\server\share\a" becomes
  // "\\?\UNC\server\share\a".
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool GetEntryFacts(const std::wstring& path, EntryFacts* facts) {
  if (path.empty()) return false;
  // Backup semantics let a folder open; without them only a file does.
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  // Asked before the handle is closed, but stored only once `known` holds, so a failure leaves
  // `facts` unchanged.
  const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  if (!known) return false;
  facts->onDisk = onDisk;
  facts->directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts->volume = info.dwVolumeSerialNumber;
  // Widened first, because shifting a 32-bit value by 32 is undefined.
  facts->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace river

// Windows causes: the thread's last error in the system's message for it, in the user's language
// where the system has one (language 0 lets FormatMessageW choose, as the system's dialogs do),
// or the C library's errno where that failed instead.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/text.h"
#include "platform/system_error.h"
#include "platform/utf16_win32.h"

namespace river {
namespace {

// The message without the line end and the full stop that end it, so that it reads as the end
// of a sentence of the caller's.
std::string Trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of("\r\n .");
  return text.substr(0, end == std::string::npos ? 0 : end + 1);
}

}  // namespace

void ClearSystemError() {
  SetLastError(ERROR_SUCCESS);
  errno = 0;
}

std::string SystemError() {
  const DWORD code = GetLastError();
  if (code == ERROR_SUCCESS) return errno != 0 ? std::strerror(errno) : std::string();
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text;
  const bool said = length > 0 && Utf8FromWide(message, length, &text);
  LocalFree(message);
  text = said ? Trimmed(text) : std::string();
  return text.empty() ? Fmt("system error %lu", static_cast<unsigned long>(code)) : text;
}

}  // namespace river

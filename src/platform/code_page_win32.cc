// Windows: the system's own table of code page 932, whatever the system's code page is.
#include <windows.h>

#include <string>

#include "platform/code_page.h"
#include "platform/utf16_win32.h"

namespace river {

bool Utf8FromCodePage932(const std::string& bytes, std::string* text) {
  if (bytes.empty()) {
    text->clear();
    return true;
  }
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n) != n) {
    return false;
  }
  return Utf8FromWide(wide.data(), wide.size(), text);
}

}  // namespace river

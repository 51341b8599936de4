// The text helpers.
#include "base/text.h"

#include <cstdio>

namespace river {

std::string FmtV(const char* format, std::va_list args) {
  std::va_list again;
  // The measuring pass uses up `args`, so the second pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  std::string text;
  // A negative length, an encoding error, gives an empty string just as zero does.
  if (length > 0) {
    // The extra byte takes the terminating null that vsnprintf writes; the last resize drops it.
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return text;
}

std::string Fmt(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = FmtV(format, args);
  va_end(args);
  return text;
}

std::string AsciiLowerCase(std::string text) {
  for (char& c : text) {
    // An explicit range ignores the locale and leaves UTF-8 bytes above 127 alone.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string ForwardSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace river

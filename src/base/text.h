// Text helpers that know nothing of the file format or of the system, for every layer: printf
// into a string, ASCII lower case, and backslashes turned into slashes.
#pragma once

#include <cstdarg>
#include <string>

// The printf that the formats are checked against: the C99 one that gnu_printf names where the
// build says so (MinGW-w64's), the C library's own elsewhere.
#if !defined(RIVER_PRINTF_FLAVOR)
#define RIVER_PRINTF_FLAVOR printf
#endif
#define RIVER_PRINTF_FORMAT_AT(f, a) __attribute__((format(RIVER_PRINTF_FLAVOR, f, a)))
#define RIVER_PRINTF_FORMAT RIVER_PRINTF_FORMAT_AT(1, 2)

namespace river {

// printf into a string of whatever length the text takes.
std::string Fmt(const char* format, ...) RIVER_PRINTF_FORMAT;
std::string FmtV(const char* format, std::va_list args);

// `text` with the ASCII letters A-Z in lower case and every other byte as it is: how names are
// compared without regard to case.
std::string AsciiLowerCase(std::string text);

// `path` with every backslash turned into a slash, every other byte in its place.
std::string ForwardSlashes(std::string path);

}  // namespace river

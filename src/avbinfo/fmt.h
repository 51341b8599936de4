// printf into a string, for every text avbinfo writes.
#pragma once

#include <string>

namespace river {

// MinGW-w64 names the C99 printf that it formats with.
#ifdef __MINGW_PRINTF_FORMAT
std::string Fmt(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
#else
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif

}  // namespace river

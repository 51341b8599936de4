// The console: every line the program prints, and the keys that answer the overwrite question.
#pragma once

#if defined(__MINGW32__)
#define RIVER_PRINTF_FORMAT __attribute__((format(gnu_printf, 1, 2)))
#else
#define RIVER_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#endif

namespace river {

// Prints formatted text on standard output, where the program's every message goes. Its names
// are UTF-8. A Windows console is given the text through the wide console output, at once and
// with CR LF line ends, so that it shows every name as typed whatever the code pages; elsewhere,
// and on POSIX, the bytes go to standard output as the C library writes them.
void Print(const char* format, ...) RIVER_PRINTF_FORMAT;

// Reads keys until `isAnswer` takes one: on a terminal each key at once, without echo and
// without waiting for Enter, the terminal kept so from the first key to the answer, so that a key
// typed between two reads is not echoed either, and set so again after a stop and a continue
// (Ctrl-Z, then fg); otherwise the next bytes of standard input.
// Returns the key taken, or -1 at the end of input or on an error. The terminal is left as it was
// found.
int ReadAnswerKey(bool (*isAnswer)(int key));

}  // namespace river

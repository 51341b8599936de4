// How a program starts on the platform: its arguments reach it as UTF-8 text, as every path is
// held inside.
#pragma once

#include <cstdio>

namespace river {

// The program itself, on its arguments as UTF-8; it returns the exit status.
using ProgramBody = int (*)(int argc, const char* const* argv);

// An argument that is no text (on Windows, one that holds an unpaired UTF-16 surrogate) makes
// the program print `message`, a printf format with %d for the argument's number, to `stream`
// and end with `status`, having done nothing else.
struct UnreadableArgument {
  std::FILE* stream;
  const char* message;
  int status;
};

// Runs `body` on the arguments and returns its exit status, after flushing standard output and
// error. POSIX hands the arguments over as they came; Windows converts them from the wide
// command line (wmain's arguments), and when the program has its console to itself (a
// double-click started it) prints `pressAKey` and waits for a key before it returns.
#if defined(_WIN32)
int RunProgram(int argc, wchar_t** argv, ProgramBody body, const UnreadableArgument& unreadable,
               const char* pressAKey);
#else
int RunProgram(int argc, char** argv, ProgramBody body, const UnreadableArgument& unreadable,
               const char* pressAKey);
#endif

}  // namespace river

// Windows program start: the arguments come from the wide command line and are converted to
// UTF-8 one by one; an unpaired surrogate, which has no UTF-8 form, ends the program before it
// starts. A console is switched to the UTF-8 output code page so that the program's UTF-8 bytes
// show as the text they are; the C library's text mode still turns "\n" into CR LF. A pipe or
// file receives the UTF-8 bytes as they are.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/interrupt.h"
#include "platform/program.h"
#include "platform/utf16_win32.h"

namespace river {
namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

int RunProgram(int argc, wchar_t** argv, ProgramBody body, const UnreadableArgument& unreadable) {
  std::vector<std::string> arguments(argc > 0 ? static_cast<size_t>(argc) : 0);
  for (int i = 0; i < argc; ++i) {
    if (!Utf8FromWide(argv[i], std::wcslen(argv[i]), &arguments[i])) {
      std::fprintf(unreadable.stream, unreadable.message, i);
      std::fflush(unreadable.stream);
      return unreadable.status;
    }
  }
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);

  const UINT saved = GetConsoleOutputCP();
  const bool switched = saved != 0 && saved != CP_UTF8 &&
                        (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) &&
                        SetConsoleOutputCP(CP_UTF8);
  // A console event that ends the program puts the code page back first.
  if (switched) GuardConsoleOutput(&saved);
  const int status = body(argc, pointers.data());
  std::fflush(stdout);
  std::fflush(stderr);
  if (switched) {
    GuardConsoleOutput(nullptr);
    SetConsoleOutputCP(saved);
  }
  return status;
}

}  // namespace river

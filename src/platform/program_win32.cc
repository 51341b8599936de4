// Windows program start: the arguments come from the wide command line and are converted to
// UTF-8 one by one; an unpaired surrogate, which has no UTF-8 form, ends the program before it
// starts. A program alone in its console, as after a double-click, asks for a key at the end.
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/lone_console.h"
#include "platform/program.h"
#include "platform/utf16_win32.h"

namespace river {

int RunProgram(int argc, wchar_t** argv, ProgramBody body, const UnreadableArgument& unreadable,
               const char* pressAKey) {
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

  const int status = body(argc, pointers.data());
  std::fflush(stdout);
  std::fflush(stderr);
  if (AloneInConsole()) WaitForKey(pressAKey);
  return status;
}

}  // namespace river

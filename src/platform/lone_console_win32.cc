// Windows: the console's process list tells whether the program has its console to itself; the
// key is read as the overwrite question reads one.
#include <windows.h>

#include "platform/console.h"
#include "platform/lone_console.h"

namespace river {
namespace {

bool IsConsole(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool AnyKey(int) {
  return true;
}

}  // namespace

bool AloneInConsole() {
  DWORD ids[2] = {0, 0};
  return GetConsoleProcessList(ids, 2) == 1 && IsConsole(STD_INPUT_HANDLE) &&
         IsConsole(STD_OUTPUT_HANDLE);
}

void WaitForKey(const char* line) {
  Put(stdout, line);
  (void)ReadAnswerKey(AnyKey);
}

}  // namespace river

// POSIX: a program started from a file manager has no console window that closes with it, and
// one on a terminal shares it with the shell; no program here is alone in a console of its own.
#include "platform/console.h"
#include "platform/lone_console.h"

namespace river {

bool AloneInConsole() {
  return false;
}

void WaitForKey(const char* line) {
  Put(stdout, line);
  (void)ReadAnswerKey([](int) { return true; });
}

}  // namespace river

// POSIX program start: the arguments are bytes, and names are bytes too, so they go on as they
// came; a terminal shows the bytes in its own character set.
#include "platform/program.h"

namespace river {

int RunProgram(int argc, char** argv, ProgramBody body, const UnreadableArgument&, const char*) {
  const int status = body(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

}  // namespace river

// The river executable. Windows starts it at wmain, with the arguments of the wide command line.
#include "build/process_end.h"
#include "cli/entry.h"
#include "format/messages.h"
#include "platform/program.h"

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  return river::RunProgram(argc, argv, river::RunRiver,
                           {stdout, river::kUnreadableArgument, river::kFailureStatus},
                           river::kPressAKeyToClose);
}

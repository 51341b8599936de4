// The avbinfo executable. Windows starts it at wmain, with the arguments of the wide command
// line.
#include <cstdio>

#include "avbinfo/cli.h"
#include "format/messages.h"
#include "platform/program.h"

namespace {

int Run(int argc, const char* const* argv) {
  return river::RunAvbinfo(argc, argv, stdout, stderr);
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  return river::RunProgram(
      argc, argv, Run,
      {stderr, "avbinfo: argument %d holds an unpaired UTF-16 surrogate\n", river::kInfoFailure},
      river::kPressAKeyToClose);
}

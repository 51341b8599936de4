// Windows console: on a console, single keys are read with line input and echo switched off for
// the one key and back again; on a pipe or file the bytes of standard input are read raw, with
// no text-mode translation.
#include <windows.h>

#include "platform/console.h"
#include "platform/interrupt.h"

namespace river {
namespace {

int ReadByte(HANDLE input) {
  unsigned char byte = 0;
  DWORD n = 0;
  if (!ReadFile(input, &byte, 1, &n, nullptr) || n != 1) return -1;
  return byte;
}

int ReadConsoleKey(HANDLE input) {
  char key = 0;
  DWORD n = 0;
  if (!ReadConsoleA(input, &key, 1, &n, nullptr) || n != 1) return -1;
  return static_cast<unsigned char>(key);
}

}  // namespace

int ReadKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return -1;
  DWORD saved = 0;
  if (!GetConsoleMode(input, &saved)) return ReadByte(input);
  // Ctrl-C stays a signal: processed input is kept on.
  const DWORD single =
      (saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
  GuardTerminal(&saved);
  if (!SetConsoleMode(input, single)) {
    GuardTerminal(nullptr);
    return ReadConsoleKey(input);
  }
  const int key = ReadConsoleKey(input);
  SetConsoleMode(input, saved);
  GuardTerminal(nullptr);
  return key;
}

}  // namespace river

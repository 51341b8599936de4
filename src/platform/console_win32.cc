// Windows console: on a console, printed text goes through WriteConsoleW, converted from UTF-8,
// and the answer to a question is read with line input and echo switched off from the first key
// to the answer, then back again; on a pipe or file the printed bytes go through the C library's
// text mode, which ends lines in CR LF, and the bytes of standard input are read raw, with no
// text-mode translation.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/utf16_win32.h"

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

// The console behind standard output or standard error, when that stream is one; otherwise null.
HANDLE ConsoleOf(std::FILE* stream) {
  const DWORD which = stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  if (stream != stdout && stream != stderr) return nullptr;
  const HANDLE output = GetStdHandle(which);
  DWORD mode = 0;
  if (output == nullptr || output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) {
    return nullptr;
  }
  return output;
}

// Shows UTF-8 `text` on the console, each "\n" as CR LF. Bytes that are no UTF-8, which no name
// holds, show as replacement characters.
void WriteToConsole(HANDLE console, const std::string& text) {
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  std::wstring wide;
  if (!WideFromUtf8(lines, &wide)) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0);
    wide.assign(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
    if (n > 0) {
      MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), wide.data(), n);
    }
  }
  for (size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
    if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0) {
      return;
    }
    done += written;
  }
}

}  // namespace

void Put(std::FILE* stream, const std::string& text) {
  static const HANDLE outputConsole = ConsoleOf(stdout);
  static const HANDLE errorConsole = ConsoleOf(stderr);
  const HANDLE console = stream == stdout   ? outputConsole
                         : stream == stderr ? errorConsole
                                            : nullptr;
  if (console == nullptr) {
    (void)std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  // Whatever went to the stream through the C library comes first.
  std::fflush(stream);
  WriteToConsole(console, text);
}

int ReadAnswerKey(bool (*isAnswer)(int key)) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return -1;
  int key;
  DWORD saved = 0;
  if (!GetConsoleMode(input, &saved)) {
    do {
      key = ReadByte(input);
    } while (key >= 0 && !isAnswer(key));
    return key;
  }
  // Ctrl-C stays a signal: processed input is kept on.
  const DWORD single =
      (saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
  EnterSingleKeyMode(&saved, &single);
  do {
    key = ReadConsoleKey(input);
  } while (key >= 0 && !isAnswer(key));
  LeaveSingleKeyMode();
  return key;
}

}  // namespace river

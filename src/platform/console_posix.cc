// POSIX console: text goes to its stream as it is; the answer to a question is read with the
// terminal out of canonical, echoing mode from the first key to the answer, then put back; on a
// pipe or file the bytes are read as they come.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/console.h"
#include "platform/interrupt.h"

namespace river {
namespace {

int ReadByte() {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

}  // namespace

void Put(std::FILE* stream, const std::string& text) {
  (void)std::fwrite(text.data(), 1, text.size(), stream);
}

int ReadAnswerKey(bool (*isAnswer)(int key)) {
  termios saved;
  const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    EnterSingleKeyMode(&saved, &raw);
  }
  int key;
  do {
    key = ReadByte();
  } while (key >= 0 && !isAnswer(key));
  if (terminal) LeaveSingleKeyMode();
  return key;
}

}  // namespace river

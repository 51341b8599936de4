// The console: the one output path of every line that river and avbinfo print, and the keys
// that answer the overwrite question.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/file.h"

namespace river {

// Writes UTF-8 `text` to `stream`. Standard output or standard error that is a Windows console
// is given the text through the wide console output, at once and with CR LF line ends, so that
// it shows every name as typed whatever the code pages; every other stream, and every stream on
// POSIX, gets the bytes as the C library writes them.
void Put(std::FILE* stream, const std::string& text);

// Where the lines of river's operations go (a split, a build, the entry), owned by the caller
// and handed down to every step that says something: the entry's puts each line on standard
// output as it is said (Put, so a question shows before its key is read), a fuzz target's or a
// unit test's keeps them in memory. The lines come in the order they are said.
class Reporter {
 public:
  // Lines go to `stream` as they are said.
  explicit Reporter(std::FILE* stream) : stream_(stream) {}
  // Lines are kept in memory, for text().
  Reporter() = default;
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  void Say(const char* format, ...) RIVER_PRINTF_FORMAT_AT(2, 3);

  // Everything said so far has reached the stream's device (a stream reporter only).
  void Flush();

  // The lines said so far (a reporter in memory only).
  const std::string& text() const { return text_; }

  // Each line said so far, by the format it was said with and as written out, in order: a
  // caller can tell which message of the table a run ended on without reading its words.
  struct Line {
    const char* format;
    std::string text;
  };
  const std::vector<Line>& said() const { return said_; }

 private:
  std::FILE* stream_ = nullptr;
  std::string text_;
  std::vector<Line> said_;
};

// Reads keys until `isAnswer` takes one: on a terminal each key at once, without echo and
// without waiting for Enter, the terminal kept so from the first key to the answer, so that a key
// typed between two reads is not echoed either, and set so again after a stop and a continue
// (Ctrl-Z, then fg); otherwise the next bytes of standard input.
// Returns the key taken, or -1 at the end of input or on an error. The terminal is left as it was
// found.
int ReadAnswerKey(bool (*isAnswer)(int key));

}  // namespace river

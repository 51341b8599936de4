// The part of the console that both platforms share: the reporter.
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

namespace river {

void Reporter::Say(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FmtV(format, args);
  va_end(args);
  said_.push_back({format, text});
  if (stream_ != nullptr) {
    Put(stream_, text);
  } else {
    text_ += text;
  }
}

void Reporter::Flush() {
  // Without the check, fflush on null would flush every open output stream.
  if (stream_ != nullptr) std::fflush(stream_);
}

}  // namespace river

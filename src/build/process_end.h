// A failure inside a build that ends the whole run at once: its message is already printed, and
// the entry turns it into the exit status without printing anything more. It unwinds the stack
// rather than exiting, so every open file is closed and the temporary output removed on the way.
// A type and a status alone, so there is no process_end.cc.
#pragma once

namespace river {

struct ProcessEnd {
  int status;
};

constexpr int kFailureStatus = 255;

}  // namespace river

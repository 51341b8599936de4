// The one way a build ends the whole run at once: a primitive (PatchOffset, AppendFile) or the
// overwrite question that meets a failure says its line to the build's reporter and throws
// ProcessEnd. It unwinds the stack rather than exiting, so every open file is closed and the
// temporary output removed on the way; BuildAvb, the only place that catches it, then returns
// kRunEnded, and the entry turns that into the exit status without saying anything more. A type
// and constants alone, so there is no process_end.cc.
#pragma once

#include <cstdint>

namespace river {

struct ProcessEnd {};

constexpr int kFailureStatus = 255;

// What BuildAvb returns when a ProcessEnd ended the build: neither 0 nor -1, and never printed.
constexpr int16_t kRunEnded = -kFailureStatus;

}  // namespace river

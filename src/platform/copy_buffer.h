// The one copy buffer of the program. Every byte that a split copies into a side file, and
// every byte that a build appends to its output, moves through it unless the platform's fast
// copy moves it (platform/fast_copy.h); it carries nothing from one copy to the next, and no two
// copies ever run at once.
#pragma once

#include <cstddef>

#include "format/layout.h"

namespace river {

// A copy moves whole chunks of the window's size and then the rest: the bytes a failed copy
// leaves behind, and the code it fails with, are counted in these chunks.
constexpr size_t kCopyBufferSize = static_cast<size_t>(kWindowSize);

unsigned char* CopyBuffer();

}  // namespace river

// The one copy buffer of the program. Every byte that a split copies into a side file, and
// every byte that a build appends to its output, moves through it unless the platform's fast
// copy moves it (platform/fast_copy.h); it carries nothing from one copy to the next, and no two
// copies ever run at once.
#pragma once

#include <cstddef>

namespace river {

constexpr size_t kCopyBufferSize = 4096;

unsigned char* CopyBuffer();

}  // namespace river

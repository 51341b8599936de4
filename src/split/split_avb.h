// SplitAvb: takes one AVB of the single-table form apart into its header file and, unless only
// the header is wanted, its icon file and the image and mask files of every image group.
#pragma once

#include <cstdint>

namespace river {

// `baseName` is the AVB's path without extension as typed; nullptr stands for a base name that
// was not given, which fails like an AVB that cannot be opened. Returns 0 or -1 and prints its
// own messages.
int16_t SplitAvb(const char* baseName, bool isBody, bool headerOnly);

}  // namespace river

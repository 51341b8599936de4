// SplitAvb: takes one AVB of the single-table form apart into its header file and, unless only
// the header is wanted, its icon file and the image and mask files of every image group.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace river {

// `baseName` is the AVB's path without extension as typed; nullptr stands for a base name that
// was not given, which fails like an AVB that cannot be opened. Returns 0 or -1; every line it
// has to say, of success or of the failure where it happens, goes to `report`.
int16_t SplitAvb(const char* baseName, bool isBody, bool headerOnly, Reporter& report);

}  // namespace river

// SplitAvb: takes one AVB of the single-table form apart into its header file and, unless only
// the header is wanted, its icon file and the image and mask files of every image group.
#pragma once

#include <cstdint>

#include "format/side_files.h"
#include "platform/console.h"

namespace river {

// `baseName` is the AVB's path without extension as typed; nullptr stands for a base name that
// was not given, which fails like an AVB that cannot be opened. Returns 0 or -1; every line it
// has to say, of success or of the failure where it happens, goes to `report`.
// Makes the names, says the refusal they call for (SplitRefused) or splits on them.
int16_t SplitAvb(const char* baseName, bool isBody, bool headerOnly, Reporter& report);

// The refusal that a split's names call for, said to `report`: a head split whose icon would be
// one of its group bitmaps. True when the split is refused.
bool SplitRefused(const RunNames& names, bool isBody, bool headerOnly, Reporter& report);

// The split on names made already, whose refusal the caller has looked for (easy mode does so
// for the whole run before its first split).
int16_t SplitAvb(const RunNames& names, bool isBody, bool headerOnly, Reporter& report);

}  // namespace river

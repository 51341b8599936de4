// BuildAvb: writes a new AVB of the two-table form from the header files and bitmap files that
// splitting left beside the head base name.
#pragma once

#include <cstdint>
#include <string>

#include "build/process_end.h"
#include "format/side_files.h"
#include "platform/console.h"

namespace river {

// With `deleteFlag` set (easy mode) mask A is not stored and every side file is deleted once the
// new AVB is in place. Returns 0 or -1, or kRunEnded when a refused overwrite or a failed
// primitive ended the run (process_end.h); every line it has to say, of success or of the
// failure where it happens, goes to `report`.
// Makes the names, says the refusal they call for (BuildRefused) or builds on them.
int16_t BuildAvb(const std::string& baseName, bool deleteFlag, Reporter& report);

// The refusals that a build's names call for, said to `report`: a head header file that would be
// the body header file, an icon that would be one of the group bitmaps. True when refused.
bool BuildRefused(const RunNames& names, Reporter& report);

// The build on names made already, whose refusals the caller has looked for (easy mode does so
// for the whole run before its first split).
int16_t BuildAvb(const RunNames& names, bool deleteFlag, Reporter& report);

}  // namespace river

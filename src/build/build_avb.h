// BuildAvb: writes a new AVB of the two-table form from the header files and bitmap files that
// splitting left beside the head base name.
#pragma once

#include <cstdint>
#include <string>

#include "build/process_end.h"
#include "platform/console.h"

namespace river {

// With `deleteFlag` set (easy mode) mask A is not stored and every side file is deleted once the
// new AVB is in place. Returns 0 or -1, or kRunEnded when a refused overwrite or a failed
// primitive ended the run (process_end.h); every line it has to say, of success or of the
// failure where it happens, goes to `report`.
int16_t BuildAvb(const std::string& baseName, bool deleteFlag, Reporter& report);

}  // namespace river

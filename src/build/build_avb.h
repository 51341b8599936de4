// BuildAvb: writes a new AVB of the two-table form from the header files and bitmap files that
// splitting left beside the head base name.
#pragma once

#include <cstdint>
#include <string>

namespace river {

// With `deleteFlag` set (easy mode) mask A is not stored and every side file is deleted once the
// new AVB is in place. Returns 0 or -1 and prints its own messages; a refused overwrite and the
// failures of the primitives end the run by throwing ProcessEnd.
int16_t BuildAvb(const std::string& baseName, bool deleteFlag);

}  // namespace river

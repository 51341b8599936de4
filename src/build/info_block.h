// WriteInformationBlock: the first part of a built AVB, everything before the image data.
#pragma once

#include <cstdint>

#include "build/build_state.h"

namespace river {

// Writes the information block with both tables and the end tag, numbering the image groups on
// the way, and fills in its size. Returns false when the output cannot be
// written.
bool WriteInformationBlock(BuildState& state);

}  // namespace river

// The system's code page, as far as names are concerned: which bytes open a double-byte
// character.
#pragma once

#include "format/path.h"

namespace river {

// The lead-byte test of the system's double-byte code page, or nullptr where it has none.
LeadByteTest PlatformLeadByteTest();

}  // namespace river

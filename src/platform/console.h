// The console: single keys for the overwrite question, and the code page's lead bytes.
#pragma once

#include "format/path.h"

namespace river {

// Reads one key: on a terminal at once, without echo and without waiting for Enter; otherwise
// the next byte of standard input. Returns the byte, or -1 at the end of input or on an error.
// The terminal is left as it was found.
int ReadKey();

// The lead-byte test of the system's double-byte code page, or nullptr where it has none.
LeadByteTest PlatformLeadByteTest();

}  // namespace river

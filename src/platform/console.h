// The console: single keys for the overwrite question.
#pragma once

namespace river {

// Reads one key: on a terminal at once, without echo and without waiting for Enter; otherwise
// the next byte of standard input. Returns the byte, or -1 at the end of input or on an error.
// The terminal is left as it was found.
int ReadKey();

}  // namespace river

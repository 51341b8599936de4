// The process entry of river: argument count, usage text, mode number, dispatch of the six
// modes, the final line and the exit status.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace river {

// Leading white space, one optional sign, then decimal digits up to the first other character,
// accumulated in 32 bits that wrap; the mode is the low 16 bits, unsigned.
uint16_t ParseModeNumber(const char* text);

void PrintUsage(Reporter& report);

// Runs the program on its argument list and returns the exit status.
int RunRiver(int argc, const char* const* argv);
// The same, saying its lines to `report`, which a caller keeps to see what was said.
int RunRiver(int argc, const char* const* argv, Reporter& report);

}  // namespace river

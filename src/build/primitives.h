// The build primitives: PatchOffset writes an offset into a record field of the output,
// AppendFile appends a side file to it, GetXYsize reads a bitmap's width and height,
// GetImageOffset reads a stored record's image offset from a loaded header file.
#pragma once

#include <cstdint>
#include <string>

#include "build/build_state.h"

namespace river {

// Writes `value` little-endian into field `k` of record `r` of the head table (selector 0) or the
// body table (any other selector). A failed seek or write ends the run.
void PatchOffset(const BuildState& state, int16_t table, int16_t k, int16_t r, uint32_t value);

// Appends the whole content of `path` to the end of the output. A file that cannot be opened or
// read, a failed seek or write, or an output that would reach 2 GiB ends the run.
void AppendFile(const BuildState& state, const std::string& path);

// The low 16 bits of the 32-bit width and height at bytes 18 and 22 of a bitmap file. Returns
// -1, the outputs untouched, when the file cannot be opened (an ambiguous name said to `report`)
// or is shorter than 26 bytes.
int16_t GetXYsize(const std::string& path, int16_t* width, int16_t* height, Reporter& report);

// The stored image offset of record `r` of a header buffer whose records start at `recordBase`.
uint32_t GetImageOffset(const BuildState& state, int16_t table, int16_t r, int64_t recordBase);

}  // namespace river

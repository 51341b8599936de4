// The build primitives: PatchOffset writes an offset into a record field of the output,
// OpenSideFile opens a side file and AppendFile appends it to the output, OutputEnd is where the
// next one lands, GetXYsize reads a bitmap's width and height, GetImageOffset reads a stored
// record's image offset from a loaded header file.
#pragma once

#include <cstdint>
#include <string>

#include "build/build_state.h"
#include "platform/file.h"

namespace river {

// Writes `value` little-endian into field `k` of record `r` of `table` (any value but kHeadTable
// is the body table). A failed seek or write ends the run.
void PatchOffset(const BuildState& state, Table table, int16_t k, int16_t r, uint32_t value);

// A side file opened by the build, with its length as it was then.
struct SideFile {
  File file;
  int64_t length = -1;
};

// Opens the side file `path` for the build. One that cannot be opened (an ambiguous name said to
// the state's reporter) ends the run, as does one whose length cannot be read.
SideFile OpenSideFile(const BuildState& state, const std::string& path);

// Appends the open side file `side`, named `path`, to the end of the output: exactly the bytes it
// held when it was opened, so that a file renamed over it meanwhile changes nothing. A file that
// ends before that length ends the run, saying that it changed while it was read, as do a read
// that fails, a failed seek or write, and an output that would reach 2 GiB.
void AppendFile(const BuildState& state, const SideFile& side, const std::string& path);

// The output's size, where the next appended file lands. A failed seek ends the run.
uint32_t OutputEnd(const BuildState& state);

// OpenSideFile, then AppendFile of what it opened.
void AppendFile(const BuildState& state, const std::string& path);

// The low 16 bits of the 32-bit width and height at bytes 18 and 22 of an open bitmap file.
// Returns -1, the outputs untouched, when the file was shorter than 26 bytes when it was opened or
// cannot be read.
int16_t GetXYsize(const SideFile& bitmap, int16_t* width, int16_t* height);

// The stored image offset of record `r` of a header buffer whose records start at `recordBase`.
uint32_t GetImageOffset(const BuildState& state, Table table, int16_t r, int64_t recordBase);

}  // namespace river

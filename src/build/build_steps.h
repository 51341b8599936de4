// The steps of a build, shared between the file that writes the information block and the file
// that appends the image data.
#pragma once

#include <cstdint>
#include <string>

#include "build/build_state.h"
#include "format/side_files.h"

namespace river {

// Asks before an existing output is replaced; a refusal ends the run. The existing file is left
// in place: the new one replaces it only once it is complete.
void AskOverwrite(const std::string& outputPath);

// Writes the information block with both tables and the end tag, numbering the image groups on
// the way, and fills in its size. Returns 0 or -1.
int16_t WriteInformationBlock(BuildState& state);

// Appends the icon and every group bitmap, filling in offsets and sizes. Returns 0 or -1.
int16_t WriteImageData(BuildState& state, const std::string& iconPath, const SideDir& side,
                       bool deleteFlag);

}  // namespace river

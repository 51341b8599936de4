// WriteImageData: the second part of a built AVB, the icon and every group's bitmaps.
#pragma once

#include <cstdint>
#include <string>

#include "build/build_state.h"
#include "format/side_files.h"

namespace river {

// Appends the icon and every group bitmap, filling in offsets and sizes. Returns false,
// having said why, when a bitmap's size cannot be read or written into its records; every other
// failure ends the run.
bool WriteImageData(BuildState& state, const std::string& iconPath, const SideDir& side,
                    bool deleteFlag);

}  // namespace river

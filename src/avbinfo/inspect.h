// Inspection of one AVB: which form it has, then its tables and its image data.
#pragma once

#include <string>

#include "avbinfo/report.h"

namespace river {

// Reads the AVB at `path` into `report`. Returns false, with a one-line `reason`, when the file
// cannot be read or is no AVB of either form; layout faults go to report->problems instead.
bool InspectAvb(const std::string& path, AvbReport* report, std::string* reason);

}  // namespace river

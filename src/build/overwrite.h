// The overwrite question asked before a build replaces an existing AVB.
#pragma once

#include <string>

#include "platform/console.h"

namespace river {

// Asks before an existing output is replaced; a refusal ends the run. The existing file is left
// in place: the new one replaces it only once it is complete.
void AskOverwrite(const std::string& outputPath, Reporter& report);

}  // namespace river

// river's lines for a name that its lookup refused (platform/file.h fills in the NameClash).
#pragma once

#include <string>

#include "base/name_clash.h"

namespace river {

// The lines that refuse `path`, the name as composed: the folder that cannot be listed, then the
// two entries that make it ambiguous; empty when `clash` refuses nothing.
std::string RefusedNameLines(const std::string& path, const NameClash& clash);

}  // namespace river

// The image data of an inspected AVB: every bitmap's range, the order the bitmaps must keep,
// each bitmap's header and the halved sizes that head records carry.
#pragma once

#include <string>

#include "avbinfo/report.h"
#include "avbinfo/source.h"

namespace river {

// Gives every bitmap its end (the start of the one that follows it, the last running to the end
// of the file), notes ranges outside the file or out of order, reads each bitmap's header and
// checks the halved sizes of head groups.
bool CheckImageData(AvbSource& source, AvbReport* report, std::string* reason);

}  // namespace river

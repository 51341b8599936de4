// The emotion tables of both forms, read into the report: tags, counts, records, their image
// groups and whether the records of one group agree.
#pragma once

#include <cstdint>
#include <string>

#include "avbinfo/report.h"
#include "avbinfo/source.h"

namespace river {

// Read the records of the table or tables after the name string of length `l`, gather them
// into image groups whose bitmaps have their start offsets, and note faults of tags, counts,
// records and infoBlockSize. The window holds at least the bytes up to the first record.
bool ReadSingleTable(AvbSource& source, int64_t l, AvbReport* report, std::string* reason);
bool ReadTwoTables(AvbSource& source, int64_t l, AvbReport* report, std::string* reason);

}  // namespace river

// The text summary of an inspected AVB, as avbinfo prints it.
#pragma once

#include <cstdio>
#include <string>

#include "avbinfo/report.h"

namespace river {

// "single-table AVB" or "two-table AVB".
const char* FormName(AvbForm form);

// A bitmap's range, size and dimensions with any remark on its header, e.g.
// "345..5345, 5000 bytes, 64 x 64" or "0..15, 15 bytes, no BM signature, no bitmap header".
std::string BitmapSummary(const BitmapInfo& bitmap);

// A table's heading, e.g. "head table: 12 records, 4 groups".
std::string TableTitle(const TableInfo& table);

// "record 3" or "records 0-2", and for head groups their xSize x ySize.
std::string GroupSummary(const GroupInfo& group);

void PrintReport(std::FILE* out, const AvbReport& report);

}  // namespace river

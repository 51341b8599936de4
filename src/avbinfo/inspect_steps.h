// The steps of InspectAvb, each filling in part of the report: the tables of either form, then
// the ranges and headers of the bitmaps that the tables point at.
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

// Gives every bitmap its end (the start of the one that follows it, the last running to the end
// of the file), notes ranges outside the file or out of order, reads each bitmap's header and
// checks the halved sizes of head groups.
bool CheckImageData(AvbSource& source, AvbReport* report, std::string* reason);

// printf into a string. MinGW-w64 names the C99 printf that it formats with.
#ifdef __MINGW_PRINTF_FORMAT
std::string Fmt(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
#else
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif

// "head group 2", "body group 0" or, in the single-table form, "group 1".
std::string GroupName(const TableInfo& table, size_t group);

}  // namespace river

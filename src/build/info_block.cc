// The information block of a built AVB: lead, the head header's name string, fixed words, the
// block size, the head table of 43-byte records, the body table of 35-byte records and the end
// tag. Records carry their kept bytes; every offset and size is still zero.
#include "build/info_block.h"

#include <cstdio>
#include <cstring>

#include "build/primitives.h"
#include "platform/file.h"

namespace river {
namespace {

bool Write(std::FILE* file, const void* bytes, size_t size) {
  return std::fwrite(bytes, 1, size, file) == size;
}

bool WriteU16(std::FILE* file, uint16_t value) {
  unsigned char bytes[2];
  PutU16(bytes, value);
  return Write(file, bytes, sizeof bytes);
}

// One table: numbers its groups into `groupOf` and writes its records. Returns the group count,
// or -1 when a record cannot be written.
int WriteTable(BuildState& state, Table table, int16_t count, int16_t* groupOf,
               int64_t recordSize) {
  const unsigned char* header = table == kHeadTable ? state.headHeader : state.bodyHeader;
  const int64_t recordBase = FirstRecordPos(NameLength(header, kWindowSize));
  int counter = -1;
  uint32_t lastOffset = 0;
  for (int16_t i = 0; i < count; ++i) {
    const uint32_t offset = GetImageOffset(state, table, i, recordBase);
    if (i == 0 || offset != lastOffset) {
      ++counter;
      lastOffset = offset;
    }
    groupOf[i] = static_cast<int16_t>(counter);
    unsigned char record[kHeadRecordSize] = {};
    std::memcpy(record + kKeptBytesPos, header + recordBase + kSingleRecordSize * i + kKeptBytesPos,
                kKeptBytesSize);
    if (!Write(state.outputFile, record, static_cast<size_t>(recordSize))) return -1;
  }
  return counter + 1;
}

}  // namespace

bool WriteInformationBlock(BuildState& state) {
  std::FILE* out = state.outputFile;
  const int64_t l = NameLength(state.headHeader, kWindowSize);
  const int64_t bodyL = NameLength(state.bodyHeader, kWindowSize);
  state.nameLength = l;
  state.headRecordCount = GetI16(state.headHeader + CountPos(l));
  state.bodyRecordCount = GetI16(state.bodyHeader + CountPos(bodyL));

  const unsigned char zero[4] = {};
  if (!Write(out, kLeadBytes, sizeof kLeadBytes) ||
      !Write(out, state.headHeader + kNamePos, static_cast<size_t>(l + 1)) ||
      !Write(out, kFixedWords, sizeof kFixedWords) || !Write(out, zero, sizeof zero) ||
      !WriteU16(out, kHeadTableType) ||
      !WriteU16(out, static_cast<uint16_t>(state.headRecordCount))) {
    return false;
  }
  const int headGroups =
      WriteTable(state, kHeadTable, state.headRecordCount, state.headGroupOf, kHeadRecordSize);
  if (headGroups < 0) return false;
  if (!WriteU16(out, kBodyTableType) ||
      !WriteU16(out, static_cast<uint16_t>(state.bodyRecordCount))) {
    return false;
  }
  const int bodyGroups =
      WriteTable(state, kBodyTable, state.bodyRecordCount, state.bodyGroupOf, kSingleRecordSize);
  if (bodyGroups < 0 || !WriteU16(out, kEndTag)) return false;
  state.headGroupCount = static_cast<int16_t>(headGroups);
  state.bodyGroupCount = static_cast<int16_t>(bodyGroups);

  unsigned char size[4];
  PutU32(size, static_cast<uint32_t>(Tell(out)));
  return SeekTo(out, BlockSizePos(l)) && Write(out, size, sizeof size);
}

}  // namespace river

// AVB byte layout: the constants of both file forms, little-endian field access, and every
// position formula that the splitter and the builder share. No I/O happens here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace river {

// The splitter and the builder look for their fields in the first 4096 bytes of a file. A split
// copies in blocks of the platform's copy buffer, which has the same size by a choice of its own
// (split/copy_range.cc checks that the two agree: a split's failure codes count in them).
constexpr int64_t kWindowSize = 4096;

constexpr int64_t kSingleRecordSize = 35;  // single-table and body records
constexpr int64_t kHeadRecordSize = 43;

constexpr uint16_t kSingleTableType = 9;
constexpr uint16_t kHeadTableType = 4;
constexpr uint16_t kBodyTableType = 5;
constexpr uint16_t kEndTag = 6;

// A build keeps at most this many records in each table.
constexpr int kMaxBuildRecords = 30;

// Offsets and sizes must stay below this bound to fit the signed 32-bit fields of the file.
constexpr int64_t kOffsetLimit = int64_t{1} << 31;

constexpr unsigned char kLeadBytes[8] = {0x81, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00};
constexpr unsigned char kFixedWords[10] = {0x08, 0x00, 0x01, 0x00, 0x02,
                                           0x00, 0x05, 0x00, 0x03, 0x00};

// The name string starts here and runs up to its zero byte.
constexpr int64_t kNamePos = 8;

// Byte offsets inside a 35-byte stored record (and inside the built records).
constexpr int64_t kRecordImageOffset = 0;
constexpr int64_t kRecordMaskOffset = 8;
constexpr int64_t kKeptBytesPos = 12;
constexpr int64_t kKeptBytesSize = 7;
// Byte offsets inside a 43-byte head record: half the image's width and height.
constexpr int64_t kHeadXSizeOffset = 23;
constexpr int64_t kHeadYSizeOffset = 25;

// Field indexes of the 4-byte offset fields of a record, counted in 4-byte steps.
constexpr int kFieldImage = 0;
constexpr int kFieldMaskA = 1;  // head records only
constexpr int kFieldMaskB = 2;  // the body record's mask shares this place
constexpr int kFieldBodyMask = 2;

// Positions of the information block, as functions of the name length L, the head and body
// record counts H and B, the record index i and the field index k.
constexpr int64_t FixedWordsPos(int64_t l) {
  return kNamePos + l + 1;  // after the name string's zero byte
}
constexpr int64_t BlockSizePos(int64_t l) {
  return l + 19;
}
constexpr int64_t TableTypePos(int64_t l) {
  return l + 23;
}
constexpr int64_t CountPos(int64_t l) {
  return l + 25;
}
constexpr int64_t FirstRecordPos(int64_t l) {
  return l + 27;
}
constexpr int64_t SingleRecordPos(int64_t l, int64_t i) {
  return FirstRecordPos(l) + kSingleRecordSize * i;
}
constexpr int64_t HeadFieldPos(int64_t l, int64_t i, int64_t k) {
  return FirstRecordPos(l) + kHeadRecordSize * i + 4 * k;
}
constexpr int64_t HeadXSizePos(int64_t l, int64_t i) {
  return FirstRecordPos(l) + kHeadRecordSize * i + kHeadXSizeOffset;
}
constexpr int64_t HeadYSizePos(int64_t l, int64_t i) {
  return FirstRecordPos(l) + kHeadRecordSize * i + kHeadYSizeOffset;
}
// The body table follows the head table's records: its type, its count, then its records.
constexpr int64_t BodyTableTypePos(int64_t l, int64_t h) {
  return FirstRecordPos(l) + kHeadRecordSize * h;
}
constexpr int64_t BodyCountPos(int64_t l, int64_t h) {
  return BodyTableTypePos(l, h) + 2;
}
constexpr int64_t BodyFieldPos(int64_t l, int64_t h, int64_t i, int64_t k) {
  return BodyCountPos(l, h) + 2 + kSingleRecordSize * i + 4 * k;
}
constexpr int64_t EndTagPos(int64_t l, int64_t h, int64_t b) {
  return BodyFieldPos(l, h, b, 0);
}
constexpr int64_t BuiltInfoBlockSize(int64_t l, int64_t h, int64_t b) {
  return EndTagPos(l, h, b) + 2;  // the block ends with its end tag
}

// Bytes 18 and 22 of a Windows bitmap file hold its width and height.
constexpr int64_t kBitmapWidthPos = 18;
constexpr int64_t kBitmapHeightPos = 22;
// Bytes 0-1 hold the signature "BM" and bytes 2-5 the size of the whole bitmap file.
constexpr int64_t kBitmapFileSizePos = 2;
constexpr int64_t kBitmapSizeFieldsEnd = 26;

inline uint16_t GetU16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetI32(const unsigned char* p) {
  return static_cast<int32_t>(GetU32(p));
}
inline int16_t GetI16(const unsigned char* p) {
  return static_cast<int16_t>(GetU16(p));
}
inline void PutU16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void PutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Length of the name string at byte 8 of a window of `size` bytes: the count of bytes up to the
// first zero, or size - 8 when no zero byte ends it inside the window.
int64_t NameLength(const unsigned char* window, int64_t size);

// Whether the zero byte that ends a name string of length `l` lies within the first 4096 bytes.
constexpr bool NameEndsInWindow(int64_t l) {
  return kNamePos + l < kWindowSize;
}

// The stretch of a single-table AVB between its information block and its first image, where a
// head AVB keeps its icon, as [*start, *end), taken from the AVB's first `size` bytes. False
// when they do not give it: another table type, no record, or fields past the window.
bool IconStretch(const unsigned char* window, int64_t size, int64_t* start, int64_t* end);

// Whether `size` bytes begin a bitmap file: its signature "BM" and the header fields up to the
// width and height.
bool BeginsWithBitmapHeader(const unsigned char* bytes, int64_t size);

// Half of a bitmap dimension as the records store it: the low 16 bits taken as a signed number
// and divided by two, rounding toward zero.
inline int16_t HalfDimension(int32_t value) {
  return static_cast<int16_t>(static_cast<int16_t>(value) / 2);
}

}  // namespace river

// Position formulas of the information block and field helpers.
#include "format/layout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace river {
namespace {

TEST(Layout, PositionsOfTheWorkedExamples) {
  // An empty name puts the block size at 19, the table type at 23 and the first record at 27.
  EXPECT_EQ(BlockSizePos(0), 19);
  EXPECT_EQ(TableTypePos(0), 23);
  EXPECT_EQ(CountPos(0), 25);
  EXPECT_EQ(SingleRecordPos(0, 0), 27);
  // Name of 5: head record 0 field 1 is bytes 36-39; body record 1 field 2 with H = 2 is 165.
  EXPECT_EQ(HeadFieldPos(5, 0, 1), 36);
  EXPECT_EQ(BodyFieldPos(5, 2, 1, 2), 165);
  // Head record 1 of a 5-byte name begins at 75 (27 + 5 + one 43-byte record); its xSize is
  // its bytes 23-24, its ySize 25-26.
  EXPECT_EQ(HeadXSizePos(5, 1), 98);
  EXPECT_EQ(HeadYSizePos(5, 1), 100);
  // A 4-byte name and two head records: the body table's type word at 117, its count at 119,
  // its first record at 121, and after one body record the end tag at 156.
  EXPECT_EQ(BodyTableTypePos(4, 2), 117);
  EXPECT_EQ(BodyCountPos(4, 2), 119);
  EXPECT_EQ(BodyFieldPos(4, 2, 0, 0), 121);
  EXPECT_EQ(EndTagPos(4, 2, 1), 156);
  // The end tag ends where the image data begins.
  EXPECT_EQ(EndTagPos(4, 2, 1) + 2, BuiltInfoBlockSize(4, 2, 1));
  // Name of 4, two head records and one body record: 158.
  EXPECT_EQ(BuiltInfoBlockSize(4, 2, 1), 158);
  EXPECT_EQ(BuiltInfoBlockSize(7, 0, 0), 40);
}

TEST(Layout, NameLengthStopsAtTheWindow) {
  unsigned char window[16] = {};
  std::memset(window + 8, 'A', 3);
  EXPECT_EQ(NameLength(window, sizeof window), 3);
  std::memset(window + 8, 'A', 8);
  EXPECT_EQ(NameLength(window, sizeof window), 8);  // no zero byte: the rest of the window
}

TEST(Layout, HalfDimensionUsesTheLow16BitsAndRoundsTowardZero) {
  const struct {
    int32_t value;
    int16_t half;
  } cases[] = {{101, 50}, {-101, -50}, {-64, -32}, {65536 + 100, 50}, {-1, 0}, {0x8000, -16384}};
  for (const auto& c : cases) EXPECT_EQ(HalfDimension(c.value), c.half) << c.value;
}

TEST(Layout, LittleEndianFields) {
  unsigned char bytes[4];
  PutU32(bytes, 0x01020304u);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(GetU32(bytes), 0x01020304u);
  PutU32(bytes, 0xfffffffeu);
  EXPECT_EQ(GetI32(bytes), -2);
  EXPECT_EQ(GetI16(bytes), -2);
}

}  // namespace
}  // namespace river

// Fixture writers for AVBs, header files and bitmaps.
#include "support/avb_fixture.h"

namespace river::test {
namespace {

// Assembles test files byte by byte in memory and works out what a build should produce and a
// split should print. InfoStart and Record write the parts that MakeAvb and MakeHeader join, with
// numbers stored low byte first. Offsets count from the start of the file, so MakeAvb and
// ExpectedBuild settle the information block's size before they write a record. KeptBytes depends
// on the record index alone, which lets ExpectedBuild recompute what MakeAvb stored.
const char kLead[] = "\x81\x00\x02\x00\x01\x00\x01\x00";
const char kFixed[] = "\x08\x00\x01\x00\x02\x00\x05\x00\x03\x00";

// Bytes other than the two offsets and the kept stretch stay as filler, seeded by `i` so that
// neighbouring records differ.
Bytes Record(int i, uint32_t image, uint32_t mask) {
  Bytes record = Pattern(35, static_cast<unsigned>(0x40 + 11 * i));
  PutU32(record, 0, image);
  PutU32(record, 8, mask);
  record.replace(12, 7, KeptBytes(i));
  return record;
}

Bytes InfoStart(const Bytes& name, unsigned char typeByte, unsigned char typeHigh, int count) {
  // The length is passed because the lead holds zero bytes; read as a C string it would end after
  // one byte.
  Bytes block(kLead, 8);
  block += name;
  block += '\0';
  block.append(kFixed, 10);
  block.append(4, '\0');  // the block size, filled in later
  block += static_cast<char>(typeByte);
  block += static_cast<char>(typeHigh);
  block.append(2, '\0');
  // Lead 8, name, zero byte 1, fixed 10, size 4 and type 2 put the count at name + 25, and records
  // start at name + 27.
  PutU16(block, static_cast<int64_t>(name.size()) + 25, static_cast<uint16_t>(count));
  return block;
}

}  // namespace

// Filled during static initialisation, so static initialisers in other source files must not rely
// on it.
const Bytes kHeadAvbImage = MakeBitmap(64, 64, 5000, 'i');

Avb HeadAvb() {
  AvbDescription d;
  d.icon = MakeBitmap(16, 16, 300, 'c');
  d.groups = {AvbGroup{kHeadAvbImage, MakeBitmap(64, 64, 700, 'm'), 1}};
  return MakeAvb(d);
}

// Masks A and B differ in size and fill, so a mix-up of the two shows in the result.
std::map<std::string, Bytes> BuildInputs(size_t imageSize) {
  return {{"HEAD.HED", MakeHeader("HEAD", {5000})},
          {"BODY.HED", MakeHeader("BODY", {7000})},
          {"HEAD.BMP", MakeBitmap(16, 16, 60, 'c')},
          {"HDGRP_00.BMP", MakeBitmap(40, 30, imageSize, 'i')},
          {"HDMSKA00.BMP", MakeBitmap(40, 30, 80, 'a')},
          {"HDMSKB00.BMP", MakeBitmap(40, 30, 90, 'b')},
          {"BDGRP_00.BMP", MakeBitmap(50, 60, 70, 'g')},
          {"BDMSK_00.BMP", MakeBitmap(50, 60, 50, 'k')}};
}

std::string GroupNumber(size_t g) {
  return (g < 10 ? "0" : "") + std::to_string(g);
}

Bytes Pattern(size_t n, unsigned seed) {
  Bytes bytes(n, '\0');
  // 7 shares no factor with 256, so values repeat only after 256 bytes; seed 0x11 gives 11, 18, 1f
  // in hex.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((seed + 7 * i) & 0xff);
  return bytes;
}

Bytes KeptBytes(int i) {
  Bytes kept(7, '\0');
  // Record 0 holds a0 to a6, record 1 a8 to ae; values wrap to 00 at record 12, and record 32
  // repeats record 0.
  for (int k = 0; k < 7; ++k) kept[static_cast<size_t>(k)] = static_cast<char>(0xa0 + 8 * i + k);
  return kept;
}

// Overwrites in place: the four bytes must already exist, as indexing does not grow the string.
void PutU32(Bytes& bytes, int64_t pos, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[static_cast<size_t>(pos + i)] = static_cast<char>((value >> (8 * i)) & 0xff);
  }
}

void PutU16(Bytes& bytes, int64_t pos, uint16_t value) {
  bytes[static_cast<size_t>(pos)] = static_cast<char>(value & 0xff);
  bytes[static_cast<size_t>(pos + 1)] = static_cast<char>(value >> 8);
}

uint32_t GetU32(const Bytes& bytes, int64_t pos) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    // Where char is signed, a byte of 0x80 or more would otherwise sign-extend over the higher
    // bytes.
    value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(pos + i)]);
  }
  return value;
}

int16_t GetI16(const Bytes& bytes, int64_t pos) {
  const auto low = static_cast<unsigned char>(bytes[static_cast<size_t>(pos)]);
  const auto high = static_cast<unsigned char>(bytes[static_cast<size_t>(pos + 1)]);
  return static_cast<int16_t>(low | (high << 8));
}

Avb MakeAvb(const AvbDescription& d) {
  Avb avb;
  for (const AvbGroup& g : d.groups) avb.recordCount += g.records;
  avb.nameLength = static_cast<int64_t>(d.name.size());
  Bytes block = InfoStart(d.name, d.typeByte, d.typeHigh, avb.recordCount);
  const size_t recordsEnd = block.size() + 35 * static_cast<size_t>(avb.recordCount);
  size_t data = d.icon.size();
  for (const AvbGroup& g : d.groups) data += g.image.size() + g.mask.size();
  // With the default name, one record ends at 33 + 35 = 68. Given 470 bytes of data and minSize
  // 4096, the block grows to 3626; given 6000 bytes it stays 68.
  const size_t blockSize = recordsEnd + data >= d.minSize ? recordsEnd : d.minSize - data;
  avb.infoBlockSize = static_cast<int64_t>(blockSize);

  int64_t at = avb.infoBlockSize + static_cast<int64_t>(d.icon.size());
  int index = 0;
  for (const AvbGroup& g : d.groups) {
    avb.groupStart.push_back(at);
    const auto mask = static_cast<uint32_t>(at + static_cast<int64_t>(g.image.size()));
    for (int r = 0; r < g.records; ++r, ++index) {
      block += Record(index, static_cast<uint32_t>(at), mask);
    }
    at += static_cast<int64_t>(g.image.size() + g.mask.size());
  }
  // The block now ends at recordsEnd, so this adds nothing when no padding is needed.
  block += Pattern(blockSize - block.size(), 0x11);
  PutU32(block, avb.nameLength + 19, static_cast<uint32_t>(blockSize));

  avb.bytes = block + d.icon;
  for (const AvbGroup& g : d.groups) avb.bytes += g.image + g.mask;
  return avb;
}

Bytes MakeHeader(const Bytes& name, const std::vector<uint32_t>& imageOffsets) {
  const int count = static_cast<int>(imageOffsets.size());
  Bytes block = InfoStart(name, 9, 0, count);
  for (int i = 0; i < count; ++i) {
    block +=
        Record(i, imageOffsets[static_cast<size_t>(i)], imageOffsets[static_cast<size_t>(i)] + 1);
  }
  PutU32(block, static_cast<int64_t>(name.size()) + 19, static_cast<uint32_t>(block.size()));
  return block;
}

Bytes ExpectedBuild(const AvbDescription& head, const AvbDescription& body, bool easy) {
  int headCount = 0;
  int bodyCount = 0;
  for (const AvbGroup& g : head.groups) headCount += g.records;
  for (const AvbGroup& g : body.groups) bodyCount += g.records;
  const int64_t l = static_cast<int64_t>(head.name.size());
  Bytes block(kLead, 8);
  block += head.name;
  block += '\0';
  block.append(kFixed, 10);
  // The 33 is 27 bytes before the head records, 4 for the body table's marker and count, and 2 for
  // the end marker. Name HEAD with one record in each table gives 4 + 33 + 43 + 35 = 115.
  const int64_t blockSize = l + 33 + 43 * headCount + 35 * bodyCount;
  block.append(8, '\0');
  PutU32(block, l + 19, static_cast<uint32_t>(blockSize));
  PutU16(block, l + 23, 4);
  PutU16(block, l + 25, static_cast<uint16_t>(headCount));

  Bytes data = head.icon;
  // Measures `data` at the moment of the call, so each offset must be taken before its bytes are
  // appended.
  auto at = [&] { return static_cast<uint32_t>(blockSize + static_cast<int64_t>(data.size())); };
  int index = 0;
  for (const AvbGroup& g : head.groups) {
    const uint32_t image = at();
    data += g.image;
    const uint32_t maskA = at();
    // Normally mask A is a second copy of the image; in easy mode nothing is added, so maskA
    // equals maskB.
    if (!easy) data += g.image;
    const uint32_t maskB = at();
    data += g.mask;
    const auto width = static_cast<int16_t>(GetU32(g.image, 18));
    const auto height = static_cast<int16_t>(GetU32(g.image, 22));
    for (int r = 0; r < g.records; ++r, ++index) {
      Bytes record(43, '\0');
      PutU32(record, 0, image);
      PutU32(record, 4, maskA);
      PutU32(record, 8, maskB);
      record.replace(12, 7, KeptBytes(index));
      // Half the bitmap's size, rounded toward zero: 40 by 30 gives 20 and 15.
      PutU16(record, 23, static_cast<uint16_t>(width / 2));
      PutU16(record, 25, static_cast<uint16_t>(height / 2));
      block += record;
    }
  }
  block += Bytes("\x05\x00", 2);
  block.append(2, '\0');
  PutU16(block, static_cast<int64_t>(block.size()) - 2, static_cast<uint16_t>(bodyCount));
  index = 0;
  for (const AvbGroup& g : body.groups) {
    const uint32_t image = at();
    data += g.image;
    const uint32_t mask = at();
    data += g.mask;
    for (int r = 0; r < g.records; ++r, ++index) {
      Bytes record(35, '\0');
      PutU32(record, 0, image);
      PutU32(record, 8, mask);
      record.replace(12, 7, KeptBytes(index));
      block += record;
    }
  }
  block += Bytes("\x06\x00", 2);
  return block + data;
}

std::string SplitLines(const AvbDescription& d, bool head) {
  // The whole AVB is built because padding to minSize decides the block size printed.
  const Avb avb = MakeAvb(d);
  std::string lines = "Type : 9\nInformation block : " + std::to_string(avb.infoBlockSize) +
                      " bytes.\nEmotions : " + std::to_string(avb.recordCount) + "\n";
  if (head) lines += "Icon BMP : " + std::to_string(d.icon.size()) + " bytes.\n";
  return lines;
}

Bytes MakeBitmap(int32_t width, int32_t height, size_t size, char fill) {
  // Height ends at byte 26, so a smaller size is raised to that, and the size field records the
  // raised length.
  Bytes bitmap(size < 26 ? 26 : size, fill);
  bitmap[0] = 'B';
  bitmap[1] = 'M';
  PutU32(bitmap, 2, static_cast<uint32_t>(bitmap.size()));
  PutU32(bitmap, 18, static_cast<uint32_t>(width));
  PutU32(bitmap, 22, static_cast<uint32_t>(height));
  return bitmap;
}

}  // namespace river::test

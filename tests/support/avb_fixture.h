// Test fixtures: single-table AVBs, header files and bitmaps written from a short description,
// with the byte stretches each side file must hold.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace river::test {

using Bytes = std::string;

struct AvbGroup {
  Bytes image;
  Bytes mask;
  int records = 1;  // consecutive records that share this group's image
};

struct AvbDescription {
  Bytes name = "AVATAR";
  unsigned char typeByte = 9;
  unsigned char typeHigh = 0;
  Bytes icon;  // the stretch between the information block and the first image
  std::vector<AvbGroup> groups;
  size_t minSize = 4096;  // the information block is padded until the file has this size

  AvbDescription& Name(Bytes n) {
    name = std::move(n);
    return *this;
  }
  AvbDescription& Type(unsigned char low, unsigned char high = 0) {
    typeByte = low;
    typeHigh = high;
    return *this;
  }
  AvbDescription& Icon(Bytes i) {
    icon = std::move(i);
    return *this;
  }
  AvbDescription& Group(Bytes image, Bytes mask, int records = 1) {
    groups.push_back(AvbGroup{std::move(image), std::move(mask), records});
    return *this;
  }
  AvbDescription& MinSize(size_t size) {
    minSize = size;
    return *this;
  }
};

struct Avb {
  Bytes bytes;
  int64_t nameLength = 0;
  int64_t infoBlockSize = 0;
  std::vector<int64_t> groupStart;  // offset of each group's image
  int recordCount = 0;

  int64_t RecordPos(int i) const { return nameLength + 27 + 35 * i; }
  Bytes InfoBlock() const { return bytes.substr(0, static_cast<size_t>(infoBlockSize)); }
};

// Records carry a recognisable pattern in every byte they do not use for offsets, so that kept
// bytes can be followed into a built file.
Avb MakeAvb(const AvbDescription& description);

// The seven kept bytes of record `i` as MakeAvb and MakeHeader write them.
Bytes KeptBytes(int i);

// A header file: the information block of a single-table AVB whose records have the given
// image offsets, kept bytes as KeptBytes(i).
Bytes MakeHeader(const Bytes& name, const std::vector<uint32_t>& imageOffsets);

// A bitmap of `size` bytes (at least 26) with the BM signature, its size, width and height.
Bytes MakeBitmap(int32_t width, int32_t height, size_t size, char fill);

// The two-table AVB that a build makes from the side files of `head` and `body` as MakeAvb lays
// them out: record i of each table keeps KeptBytes(i); head images must be bitmaps of at least
// 26 bytes. In easy mode (`easy`) mask A is not stored and shares mask B's offset.
Bytes ExpectedBuild(const AvbDescription& head, const AvbDescription& body, bool easy);

// The lines a successful split of MakeAvb(d) prints: its type, information block and emotions,
// and for a head (`head`) its icon's size.
std::string SplitLines(const AvbDescription& d, bool head);

// Everything `river 2 HEAD` reads, by file name: both header files (one record each), the icon,
// one head group and one body group, the head image of `imageSize` bytes.
std::map<std::string, Bytes> BuildInputs(size_t imageSize = 200);

// A head AVB with a 300-byte icon and one group whose image, kHeadAvbImage, spans more than one
// copy block, and whose mask is MakeBitmap(64, 64, 700, 'm').
extern const Bytes kHeadAvbImage;
Avb HeadAvb();

// A group number as side-file names write it: at least two digits.
std::string GroupNumber(size_t g);

// `n` bytes counting up from `seed`.
Bytes Pattern(size_t n, unsigned seed);

void PutU32(Bytes& bytes, int64_t pos, uint32_t value);
void PutU16(Bytes& bytes, int64_t pos, uint16_t value);
uint32_t GetU32(const Bytes& bytes, int64_t pos);
int16_t GetI16(const Bytes& bytes, int64_t pos);

}  // namespace river::test

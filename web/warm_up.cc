// The page's warm-up pair (warm_up.h): the information block of a single-table AVB, its records
// pointing at the bitmaps that follow it, each bitmap its signature, size, width and height and
// then a pattern.
#include "warm_up.h"

#include <cstdio>
#include <string>
#include <vector>

#include "format/layout.h"
#include "platform/file.h"

namespace river {
namespace {

constexpr char kName[] = "WARM";
constexpr int64_t kGroups = 10;
constexpr int64_t kImageBytes = 4 << 10;
constexpr int64_t kMaskBytes = 1 << 10;
constexpr int64_t kIconBytes = 1 << 10;

void PutBitmap(std::vector<unsigned char>& file, int64_t size, int seed) {
  const size_t at = file.size();
  file.resize(at + static_cast<size_t>(size));
  unsigned char* bitmap = &file[at];
  for (int64_t i = 0; i < size; ++i) bitmap[i] = static_cast<unsigned char>(seed + 7 * i);
  bitmap[0] = 'B';
  bitmap[1] = 'M';
  PutU32(bitmap + kBitmapFileSizePos, static_cast<uint32_t>(size));
  PutU32(bitmap + kBitmapWidthPos, static_cast<uint32_t>(32 + seed % 16));
  PutU32(bitmap + kBitmapHeightPos, static_cast<uint32_t>(24 + seed % 8));
}

// The whole file: a pair this small is made in memory and written at once.
std::vector<unsigned char> PairFile(bool head) {
  const int64_t l = static_cast<int64_t>(sizeof kName - 1);
  const int64_t icon = head ? kIconBytes : 0;
  const int64_t data = icon + kGroups * (kImageBytes + kMaskBytes);
  const int64_t recordsEnd = SingleRecordPos(l, kGroups);
  // A split reads the first 4096 bytes, so a shorter file would not do.
  const int64_t blockSize = recordsEnd + data < kWindowSize ? kWindowSize - data : recordsEnd;
  std::vector<unsigned char> file(static_cast<size_t>(blockSize), 0);
  for (size_t i = 0; i < sizeof kLeadBytes; ++i) file[i] = kLeadBytes[i];
  for (int64_t i = 0; i < l; ++i) file[static_cast<size_t>(kNamePos + i)] = kName[i];
  for (size_t i = 0; i < sizeof kFixedWords; ++i) {
    file[static_cast<size_t>(FixedWordsPos(l)) + i] = kFixedWords[i];
  }
  PutU32(&file[static_cast<size_t>(BlockSizePos(l))], static_cast<uint32_t>(blockSize));
  PutU16(&file[static_cast<size_t>(TableTypePos(l))], kSingleTableType);
  PutU16(&file[static_cast<size_t>(CountPos(l))], static_cast<uint16_t>(kGroups));
  int64_t at = blockSize + icon;
  for (int64_t g = 0; g < kGroups; ++g) {
    unsigned char* record = &file[static_cast<size_t>(SingleRecordPos(l, g))];
    PutU32(record + kRecordImageOffset, static_cast<uint32_t>(at));
    PutU32(record + kRecordMaskOffset, static_cast<uint32_t>(at + kImageBytes));
    at += kImageBytes + kMaskBytes;
  }
  if (head) PutBitmap(file, kIconBytes, 1);
  for (int64_t g = 0; g < kGroups; ++g) {
    PutBitmap(file, kImageBytes, static_cast<int>(2 * g + 3));
    PutBitmap(file, kMaskBytes, static_cast<int>(2 * g + 4));
  }
  return file;
}

bool Write(const std::string& path, const std::vector<unsigned char>& bytes) {
  File out = OpenWrite(path);
  return out && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size() &&
         CloseChecked(out);
}

}  // namespace

int RunWarmUpPair(int argc, const char* const* argv) {
  if (argc != 3) return 2;
  return Write(argv[1], PairFile(true)) && Write(argv[2], PairFile(false)) ? 0 : 1;
}

}  // namespace river

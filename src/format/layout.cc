// Scans of the information block that need more than a formula.
#include "format/layout.h"

#include <cstring>

namespace river {

int64_t NameLength(const unsigned char* window, int64_t size) {
  // Keeps the length passed to memchr from going negative and wrapping to a huge size_t.
  if (size <= kNamePos) return 0;
  const void* zero = std::memchr(window + kNamePos, 0, static_cast<size_t>(size - kNamePos));
  // A full 4096-byte window without a zero gives 4088, which NameEndsInWindow refuses.
  if (zero == nullptr) return size - kNamePos;
  return static_cast<const unsigned char*>(zero) - (window + kNamePos);
}

bool IconStretch(const unsigned char* window, int64_t size, int64_t* start, int64_t* end) {
  const int64_t l = NameLength(window, size);
  // The first record's image offset is the furthest field read, so this one bound covers them all:
  // a 10-byte name needs 41 bytes.
  if (!NameEndsInWindow(l) || FirstRecordPos(l) + 4 > size) return false;
  if (window[TableTypePos(l)] != kSingleTableType || GetI16(window + CountPos(l)) < 1) {
    return false;
  }
  *start = GetI32(window + BlockSizePos(l));
  *end = GetI32(window + FirstRecordPos(l) + kRecordImageOffset);
  // Both offsets are unchecked file values, possibly negative or reversed; the caller must test
  // them.
  return true;
}

bool BeginsWithBitmapHeader(const unsigned char* bytes, int64_t size) {
  return size >= kBitmapSizeFieldsEnd && bytes[0] == 'B' && bytes[1] == 'M';
}

}  // namespace river

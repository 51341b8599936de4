// The icon sign of an AVB, read from its first window and the first bytes of its icon stretch.
#include "cli/icon_sign.h"

#include <cstdio>

#include "format/layout.h"
#include "platform/file.h"

namespace river {

IconSign IconSignOf(const std::string& avbPath) {
  File avb = OpenRead(avbPath);
  if (!avb) return IconSign::kUnknown;
  const int64_t length = FileLength(avb.get());
  unsigned char window[kWindowSize];
  const int64_t size = static_cast<int64_t>(std::fread(window, 1, sizeof window, avb.get()));
  int64_t start = 0;
  int64_t end = 0;
  if (size < kWindowSize || !IconStretch(window, size, &start, &end) || start < 0 || end < start ||
      end > length) {
    return IconSign::kUnknown;
  }
  unsigned char header[kBitmapSizeFieldsEnd];
  const int64_t want = end - start < kBitmapSizeFieldsEnd ? end - start : kBitmapSizeFieldsEnd;
  if (!SeekTo(avb.get(), start) ||
      std::fread(header, 1, static_cast<size_t>(want), avb.get()) != static_cast<size_t>(want)) {
    return IconSign::kUnknown;
  }
  return BeginsWithBitmapHeader(header, want) ? IconSign::kIcon : IconSign::kNone;
}

}  // namespace river

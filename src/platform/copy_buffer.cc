// Storage of the copy buffer, the copy loop through it, and the copy of a stretch that takes the
// fast copy first.
#include "platform/copy_buffer.h"

#include "platform/fast_copy.h"
#include "platform/file.h"

namespace river {
namespace {

unsigned char* CopyBuffer() {
  static unsigned char buffer[kCopyBufferSize];
  return buffer;
}

}  // namespace

BlockCopy CopyBlocks(std::FILE* source, std::FILE* dest, int64_t length, int64_t limit) {
  unsigned char* buffer = CopyBuffer();
  const bool toTheEnd = length == kToTheEnd;
  int64_t copied = 0;
  while (toTheEnd || copied < length) {
    const size_t want = !toTheEnd && length - copied < static_cast<int64_t>(kCopyBufferSize)
                            ? static_cast<size_t>(length - copied)
                            : kCopyBufferSize;
    const size_t got = std::fread(buffer, 1, want, source);
    if (toTheEnd && got == 0) {
      // A read that fails must not pass for the end of the source.
      return BlockCopy{std::ferror(source) ? BlockCopy::kReadFailed : BlockCopy::kDone, copied};
    }
    if (!toTheEnd && got != want) return BlockCopy{BlockCopy::kReadFailed, copied};
    if (copied + static_cast<int64_t>(got) > limit) return BlockCopy{BlockCopy::kTooLong, copied};
    if (std::fwrite(buffer, 1, got, dest) != got) return BlockCopy{BlockCopy::kWriteFailed, copied};
    copied += static_cast<int64_t>(got);
  }
  return BlockCopy{BlockCopy::kDone, copied};
}

BlockCopy CopyStretch(std::FILE* source, int64_t sourceOffset, std::FILE* dest, int64_t destOffset,
                      int64_t length) {
  const int64_t fast = length > 0 ? FastCopy(source, sourceOffset, dest, destOffset, length) : 0;
  if (!SeekTo(dest, destOffset + fast)) return BlockCopy{BlockCopy::kDestSeekFailed, fast};
  if (!SeekTo(source, sourceOffset + fast)) return BlockCopy{BlockCopy::kSourceSeekFailed, fast};
  BlockCopy rest = CopyBlocks(source, dest, length - fast);
  rest.copied += fast;
  return rest;
}

}  // namespace river

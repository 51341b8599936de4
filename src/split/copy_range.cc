// The range copy behind every side file of a split.
#include "split/copy_range.h"

#include <cstdio>

#include "format/layout.h"
#include "platform/copy_buffer.h"
#include "platform/file.h"

namespace river {

int16_t CopyRange(const std::string& sourcePath, const std::string& destPath, int64_t offset,
                  int64_t length) {
  if (offset < 0 || length < 0 || length >= kOffsetLimit) return kCopyBadRange;
  // Declared in this order so that the destination is always closed before the source.
  File source = OpenRead(sourcePath);
  if (!source) return kCopySourceOpen;
  File dest = OpenWrite(destPath);
  if (!dest) return kCopyDestOpen;
  if (!SeekTo(source.get(), offset)) return kCopySeek;

  unsigned char* buffer = CopyBuffer();
  const int64_t chunk = static_cast<int64_t>(kCopyBufferSize);
  for (int64_t left = length / chunk; left > 0; --left) {
    if (std::fread(buffer, 1, kCopyBufferSize, source.get()) != kCopyBufferSize) {
      return kCopyChunkRead;
    }
    if (std::fwrite(buffer, 1, kCopyBufferSize, dest.get()) != kCopyBufferSize) {
      return kCopyChunkWrite;
    }
  }
  const size_t rest = static_cast<size_t>(length % chunk);
  if (std::fread(buffer, 1, rest, source.get()) != rest) return kCopyRestRead;
  if (std::fwrite(buffer, 1, rest, dest.get()) != rest) return kCopyRestWrite;
  // Bytes still buffered must reach the file too; a full disk may refuse them only now.
  if (!CloseChecked(dest)) return kCopyRestWrite;
  return kCopyOk;
}

}  // namespace river

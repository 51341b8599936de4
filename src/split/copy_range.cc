// The range copy behind every side file of a split. The copy goes into a temporary file beside the
// destination, which is renamed over it only once complete and is removed on every failure. A
// range that lies within the source is first copied by the platform's fast copy; whatever that
// leaves undone, and every range that runs past the end of the source, goes through the copy
// loop of the copy buffer, whose whole blocks and rest decide the code.
#include "split/copy_range.h"

#include <cstdio>

#include "format/layout.h"
#include "format/messages.h"
#include "format/side_files.h"
#include "platform/console.h"
#include "platform/copy_buffer.h"
#include "platform/fast_copy.h"
#include "platform/file.h"
#include "platform/temp_file.h"

namespace river {
namespace {

constexpr int64_t kChunk = static_cast<int64_t>(kCopyBufferSize);
static_assert(kCopyBufferSize == kWindowSize, "a split copies in blocks of the window's size");

// Copies the range by the fast copy as far as it can and returns where the chunked loop must
// go on: a chunk boundary (or the start of the rest), with both streams placed there and the
// destination holding exactly the bytes before it. A negative result is the code to return.
int64_t CopyFast(std::FILE* source, std::FILE* dest, int64_t offset, int64_t length) {
  const int64_t sourceLength = FileLength(source);
  if (length == 0 || sourceLength < 0 || offset + length > sourceLength) return 0;
  const int64_t done = FastCopy(source, offset, dest, 0, length);
  if (done == length) return length;
  const int64_t wholeChunks = length / kChunk * kChunk;
  const int64_t resume = done < wholeChunks ? done / kChunk * kChunk : wholeChunks;
  // Bytes of the chunk (or rest) that was under way must not count as copied.
  if (done != resume && !TruncateTo(dest, resume)) {
    return resume < wholeChunks ? kCopyChunkWrite : kCopyRestWrite;
  }
  if (!SeekTo(source, offset + resume) || !SeekTo(dest, resume)) {
    return resume < wholeChunks ? kCopyChunkRead : kCopyRestRead;
  }
  return resume;
}

}  // namespace

int16_t CopyRange(const std::string& sourcePath, const std::string& destPath, int64_t offset,
                  int64_t length, Reporter& report) {
  if (offset < 0 || length < 0 || length >= kOffsetLimit) return kCopyBadRange;
  // Declared in this order so that the destination is always closed before the source.
  NameClash clash;
  File source = OpenRead(sourcePath, &clash);
  if (!source) {
    report.SayIfRefused(sourcePath, clash, kAmbiguousName, kFolderUnlisted);
    return kCopySourceOpen;
  }
  TempFile temp(destPath, TempFile::kNotSynced, &clash);
  std::FILE* dest = temp.get();
  if (dest == nullptr) {
    report.SayIfRefused(destPath, clash, kAmbiguousName, kFolderUnlisted);
    return kCopyDestOpen;
  }
  if (!SeekTo(source.get(), offset)) return kCopySeek;

  const int64_t copied = CopyFast(source.get(), dest, offset, length);
  if (copied < 0) return static_cast<int16_t>(copied);
  // The loop goes on from a block boundary: the block that fails tells whole block or rest.
  const BlockCopy rest = CopyBlocks(source.get(), dest, length - copied);
  const bool inWholeBlocks = copied + rest.copied < length / kChunk * kChunk;
  if (rest.stop == BlockCopy::kReadFailed) return inWholeBlocks ? kCopyChunkRead : kCopyRestRead;
  if (rest.stop != BlockCopy::kDone) return inWholeBlocks ? kCopyChunkWrite : kCopyRestWrite;
  // Bytes still buffered must reach the file too; a full disk may refuse them only at the close.
  return ByOutcome<int16_t>(temp.PutInPlace(), kCopyOk, kCopyRestWrite, kCopyDestOpen);
}

}  // namespace river

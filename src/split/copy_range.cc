// The range copy behind every side file of a split. The copy goes into a temporary file beside the
// destination (on Linux one without a name), which takes the destination's place only once
// complete and is removed on every failure. A range that lies within the source is copied by the
// platform's fast copy, by position, straight from the source's descriptor; whatever that leaves
// undone, and every range that runs past the end of the source, goes through the copy loop of the
// copy buffer, whose whole blocks and rest decide the code.
#include "split/copy_range.h"

#include <cstdio>

#include "format/layout.h"
#include "format/messages.h"
#include "format/refused_name.h"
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

bool BadRange(int64_t offset, int64_t length) {
  return offset < 0 || length < 0 || length >= kOffsetLimit;
}

// Copies what the fast copy left of the range, from `done` bytes on, through the copy buffer:
// from a chunk boundary (or the start of the rest), with the destination cut back to the bytes
// before it, so that the block that fails tells whole chunk or rest. 0 or the code to return.
int16_t CopyTheRest(std::FILE* source, std::FILE* dest, int64_t offset, int64_t length,
                    int64_t done) {
  const int64_t wholeChunks = length / kChunk * kChunk;
  const int64_t resume = done < wholeChunks ? done / kChunk * kChunk : wholeChunks;
  // Bytes of the chunk (or rest) that was under way must not count as copied.
  if (done != resume && !TruncateTo(dest, resume)) {
    return resume < wholeChunks ? kCopyChunkWrite : kCopyRestWrite;
  }
  if (!SeekTo(source, offset + resume)) {
    if (resume == 0) return kCopySeek;
    return resume < wholeChunks ? kCopyChunkRead : kCopyRestRead;
  }
  if (!SeekTo(dest, resume)) return resume < wholeChunks ? kCopyChunkRead : kCopyRestRead;
  const BlockCopy rest = CopyBlocks(source, dest, length - resume);
  const bool inWholeBlocks = resume + rest.copied < wholeChunks;
  if (rest.stop == BlockCopy::kReadFailed) return inWholeBlocks ? kCopyChunkRead : kCopyRestRead;
  if (rest.stop != BlockCopy::kDone) return inWholeBlocks ? kCopyChunkWrite : kCopyRestWrite;
  return kCopyOk;
}

}  // namespace

int16_t CopyRange(const std::string& sourcePath, const std::string& destPath, int64_t offset,
                  int64_t length, Reporter& report) {
  if (BadRange(offset, length)) return kCopyBadRange;
  NameClash clash;
  File source = OpenRead(sourcePath, &clash);
  if (!source) {
    report.Say("%s", RefusedNameLines(sourcePath, clash).c_str());
    return kCopySourceOpen;
  }
  // The destination is closed within, before the source.
  return CopyRange(source.get(), FileLength(source.get()), destPath, offset, length, report);
}

int16_t CopyRange(std::FILE* source, int64_t sourceLength, const std::string& destPath,
                  int64_t offset, int64_t length, Reporter& report) {
  if (BadRange(offset, length)) return kCopyBadRange;
  NameClash clash;
  TempFile temp(destPath, TempFile::kNotSynced, &clash);
  if (temp.descriptor() < 0) {
    if (!clash.refused()) report.Say(kCantCreateOutput, destPath.c_str());
    report.Say("%s", RefusedNameLines(destPath, clash).c_str());
    return kCopyDestOpen;
  }
  int64_t done = 0;
  if (length > 0 && sourceLength >= 0 && offset + length <= sourceLength) {
    done = FastCopyDescriptors(Descriptor(source), offset, temp.descriptor(), 0, length);
  }
  if (done != length) {
    std::FILE* dest = temp.get();
    if (dest == nullptr) return kCopyDestOpen;
    const int16_t code = CopyTheRest(source, dest, offset, length, done);
    if (code != kCopyOk) return code;
  }
  // Bytes still buffered must reach the file too; a full disk may refuse them only at the close.
  const int16_t code =
      ByOutcome<int16_t>(temp.PutInPlace(&clash), kCopyOk, kCopyRestWrite, kCopyDestOpen);
  // Nothing takes the place of a folder; any other entry there may not be replaced by this user.
  if (code == kCopyDestOpen && clash.refused()) {
    report.Say("%s", RefusedNameLines(destPath, clash).c_str());
  } else if (code == kCopyDestOpen) {
    report.Say(IsDirectory(destPath) ? kFolderInPlace : kCantReplace, destPath.c_str());
  }
  return code;
}

}  // namespace river

// The one copy buffer of the program, and the one loop that copies through it. Every byte that
// a split copies into a side file, that a build appends to its output and that an extraction
// copies out of an AVB moves through it unless the platform's fast copy moves it (which has a
// block buffer of its own, platform/fast_copy.h); it carries nothing from one copy to the next,
// and no two copies ever run at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace river {

// A copy moves whole blocks of this size and then the rest: the bytes a failed copy leaves
// behind, and the code a split fails with, are counted in these blocks.
constexpr size_t kCopyBufferSize = 4096;

// How a CopyBlocks ended, and the bytes it moved before: whole blocks, each read and written in
// full; the block that failed counts for nothing.
struct BlockCopy {
  enum Stop { kDone, kReadFailed, kWriteFailed, kTooLong, kSourceSeekFailed, kDestSeekFailed };
  Stop stop;
  int64_t copied;
};

// With CopyBlocks: copy up to the end of the source, however far that is.
constexpr int64_t kToTheEnd = -1;

// Copies from the current position of `source` to the current position of `dest`, block by block
// through the copy buffer. Either `length` bytes, every block read whole (a short read fails it),
// or with kToTheEnd everything up to the source's end, where a short last block is no failure
// but a read error is. kTooLong, before the block is written, when the bytes copied would pass
// `limit`.
BlockCopy CopyBlocks(std::FILE* source, std::FILE* dest, int64_t length,
                     int64_t limit = std::numeric_limits<int64_t>::max());

// Copies the stretch of `length` bytes from byte `sourceOffset` of `source` to byte `destOffset`
// of `dest`: by the platform's fast copy as far as it goes (platform/fast_copy.h), then the rest
// through CopyBlocks, each stream first put where the fast copy stopped. Ends as CopyBlocks
// does, or with kSourceSeekFailed or kDestSeekFailed when a stream cannot be put there; `copied`
// counts every byte moved. Both streams are left after the bytes copied.
BlockCopy CopyStretch(std::FILE* source, int64_t sourceOffset, std::FILE* dest, int64_t destOffset,
                      int64_t length);

}  // namespace river

// The fastest copy between two open files that the platform offers, with no memory that grows
// with the copy: inside the kernel where the two offsets share their place within a page, or
// else through one block buffer of fixed size with positioned reads and writes. Where the
// platform has neither, nothing is copied and callers use the copy buffer instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace river {

constexpr size_t kFastCopyBlockSize = 128 * 1024;

// Copies up to `length` bytes from byte `sourceOffset` of `source` to byte `destOffset` of
// `dest`, after flushing what `dest` has buffered. Neither stream's position is used or moved.
// Returns the number of bytes copied: fewer than `length` when the source ends early, a read or
// a write fails, or the platform cannot copy between these files (then 0).
int64_t FastCopy(std::FILE* source, int64_t sourceOffset, std::FILE* dest, int64_t destOffset,
                 int64_t length);

// The same between two descriptors of the C library with nothing buffered on either.
int64_t FastCopyDescriptors(int source, int64_t sourceOffset, int dest, int64_t destOffset,
                            int64_t length);

// Asks the system to start writing bytes `offset` to `offset + length` of `file` to the device,
// without waiting: a later wait for the whole file then has less left to wait for. Nothing is
// reported; where the platform cannot, nothing happens.
void StartWriteback(std::FILE* file, int64_t offset, int64_t length);

// Cuts an open file, flushed first, to `length` bytes. Its stream position is not moved.
bool TruncateTo(std::FILE* file, int64_t length);

}  // namespace river

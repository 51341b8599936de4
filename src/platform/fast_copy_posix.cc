// POSIX fast file copy and early writeback. On Linux copy_file_range copies inside the kernel
// when both offsets lie at the same place within a page; in the browser, the page's in-memory
// file system copies a stretch itself where it can (it may share the bytes instead of copying
// them, as a file system with shared extents does); otherwise, and wherever that copy stops,
// and on other POSIX systems, pread and pwrite move blocks through one static buffer, which is
// faster than the kernel copy when the offsets are not so aligned.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fast_copy.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The in-memory file system's copy between two open files, when the page gives one
// (Module.copyFileRange): the bytes it copied, 0 when it cannot copy between these files.
// Offsets and lengths travel as doubles, exact up to 2^53.
EM_JS(double, RiverCopyFileRange,
      (int source, double sourceOffset, int dest, double destOffset, double length), {
        const copy = Module['copyFileRange'];
        return copy ? copy(source, sourceOffset, dest, destOffset, length) : 0;
      });
#endif

namespace river {
namespace {

constexpr int64_t kPageSize = 4096;

// Copies inside the kernel from `*in` to `*out`, moving both, as far as it goes; returns the
// bytes copied.
int64_t KernelCopy(int source, off_t* in, int dest, off_t* out, int64_t length) {
#if defined(__linux__)
  // One call moves at most this much, so that an interrupt or a failure is noticed in time.
  constexpr int64_t kKernelStep = int64_t{1} << 30;
  int64_t done = 0;
  while (done < length) {
    const int64_t want = length - done < kKernelStep ? length - done : kKernelStep;
    const ssize_t n = copy_file_range(source, in, dest, out, static_cast<size_t>(want), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
#else
  (void)source, (void)in, (void)dest, (void)out, (void)length;
  return 0;
#endif
}

// Copies through the block buffer from `*in` to `*out` as far as it goes; returns the bytes
// copied, counting only blocks read and written whole or the part of a block that was written.
int64_t BlockCopy(int source, off_t* in, int dest, off_t* out, int64_t length) {
  static unsigned char block[kFastCopyBlockSize];
  int64_t done = 0;
  while (done < length) {
    const size_t want = length - done < static_cast<int64_t>(sizeof block)
                            ? static_cast<size_t>(length - done)
                            : sizeof block;
    const ssize_t got = pread(source, block, want, *in);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t put = 0; put < got;) {
      const ssize_t n = pwrite(dest, block + put, static_cast<size_t>(got - put), *out);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return done;
      put += n;
      done += n;
      *in += n;
      *out += n;
    }
  }
  return done;
}

}  // namespace

int64_t FastCopy(std::FILE* source, int64_t sourceOffset, std::FILE* dest, int64_t destOffset,
                 int64_t length) {
  if (std::fflush(dest) != 0) return 0;
  return FastCopyDescriptors(fileno(source), sourceOffset, fileno(dest), destOffset, length);
}

int64_t FastCopyDescriptors(int in, int64_t sourceOffset, int out, int64_t destOffset,
                            int64_t length) {
  off_t inOffset = static_cast<off_t>(sourceOffset);
  off_t outOffset = static_cast<off_t>(destOffset);
  int64_t done = 0;
#if defined(__EMSCRIPTEN__)
  const double copied =
      RiverCopyFileRange(in, static_cast<double>(sourceOffset), out,
                         static_cast<double>(destOffset), static_cast<double>(length));
  if (copied > 0 && copied <= static_cast<double>(length)) {
    done = static_cast<int64_t>(copied);
    inOffset += static_cast<off_t>(done);
    outOffset += static_cast<off_t>(done);
  }
#endif
  if (done == 0 && (sourceOffset - destOffset) % kPageSize == 0) {
    done = KernelCopy(in, &inOffset, out, &outOffset, length);
  }
  return done + BlockCopy(in, &inOffset, out, &outOffset, length - done);
}

void StartWriteback(std::FILE* file, int64_t offset, int64_t length) {
#if defined(__linux__)
  (void)sync_file_range(fileno(file), static_cast<off_t>(offset), static_cast<off_t>(length),
                        SYNC_FILE_RANGE_WRITE);
#else
  (void)file, (void)offset, (void)length;
#endif
}

bool TruncateTo(std::FILE* file, int64_t length) {
  if (std::fflush(file) != 0 || length < 0) return false;
  return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
}

}  // namespace river

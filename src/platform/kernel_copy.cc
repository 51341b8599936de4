// In-kernel file copy and early writeback: copy_file_range and sync_file_range on Linux;
// elsewhere no copy, so that callers fall back to their buffered loop, and no writeback.
#include "platform/kernel_copy.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#elif defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace river {

#if defined(__linux__)

int64_t KernelCopy(std::FILE* source, int64_t sourceOffset, std::FILE* dest, int64_t destOffset,
                   int64_t length) {
  if (std::fflush(dest) != 0) return 0;
  const int in = fileno(source);
  const int out = fileno(dest);
  loff_t inOffset = static_cast<loff_t>(sourceOffset);
  loff_t outOffset = static_cast<loff_t>(destOffset);
  // One call moves at most this much, so that an interrupt or a failure is noticed in time.
  constexpr int64_t kStep = int64_t{1} << 30;
  int64_t done = 0;
  while (done < length) {
    const int64_t want = length - done < kStep ? length - done : kStep;
    const ssize_t n = copy_file_range(in, &inOffset, out, &outOffset, static_cast<size_t>(want), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

void StartWriteback(std::FILE* file, int64_t offset, int64_t length) {
  (void)sync_file_range(fileno(file), static_cast<off_t>(offset), static_cast<off_t>(length),
                        SYNC_FILE_RANGE_WRITE);
}

#else

int64_t KernelCopy(std::FILE*, int64_t, std::FILE*, int64_t, int64_t) { return 0; }

void StartWriteback(std::FILE*, int64_t, int64_t) {}

#endif

bool TruncateTo(std::FILE* file, int64_t length) {
  if (std::fflush(file) != 0 || length < 0) return false;
#if defined(_WIN32)
  return _chsize_s(_fileno(file), length) == 0;
#else
  return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
#endif
}

}  // namespace river

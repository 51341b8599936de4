// Windows: no copy inside the kernel and no positioned block copy here, so FastCopy copies
// nothing and its callers use their buffered loops; no early writeback either.
#include <io.h>

#include "platform/fast_copy.h"

namespace river {

int64_t FastCopy(std::FILE*, int64_t, std::FILE*, int64_t, int64_t) {
  return 0;
}

int64_t FastCopyDescriptors(int, int64_t, int, int64_t, int64_t) {
  return 0;
}

void StartWriteback(std::FILE*, int64_t, int64_t) {}

bool TruncateTo(std::FILE* file, int64_t length) {
  return std::fflush(file) == 0 && length >= 0 && _chsize_s(_fileno(file), length) == 0;
}

}  // namespace river

// Opening an AVB for inspection and reading small stretches of it.
#include "avbinfo/source.h"

#include <cerrno>
#include <cstring>

namespace river {

bool OpenAvbSource(const std::string& path, AvbSource* source, std::string* reason) {
  errno = 0;
  source->file = OpenRead(path);
  if (!source->file) {
    // A FIFO, a device or a directory opens on some systems, but is never read as an AVB.
    const bool special = EntryExists(path) && !IsRegularFile(path);
    *reason = std::string("cannot open: ") + (special      ? "not a regular file"
                                              : errno != 0 ? std::strerror(errno)
                                                           : "not a readable file");
    return false;
  }
  source->size = FileLength(source->file.get());
  if (source->size < 0) {
    *reason = "cannot tell its length";
    return false;
  }
  source->windowSize = source->size < kWindowSize ? source->size : kWindowSize;
  errno = 0;
  if (!SeekTo(source->file.get(), 0) ||
      std::fread(source->window, 1, static_cast<size_t>(source->windowSize), source->file.get()) !=
          static_cast<size_t>(source->windowSize)) {
    *reason = std::string("cannot read: ") + (errno != 0 ? std::strerror(errno) : "short read");
    return false;
  }
  return true;
}

bool ReadAt(AvbSource& source, int64_t pos, int64_t n, unsigned char* out) {
  if (pos < 0 || n < 0 || pos + n > source.size) return false;
  if (pos + n <= source.windowSize) {
    std::memcpy(out, source.window + pos, static_cast<size_t>(n));
    return true;
  }
  return SeekTo(source.file.get(), pos) &&
         std::fread(out, 1, static_cast<size_t>(n), source.file.get()) == static_cast<size_t>(n);
}

}  // namespace river

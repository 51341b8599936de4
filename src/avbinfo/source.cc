// Opening an AVB for inspection and reading small stretches of it.
#include "avbinfo/source.h"

#include <cstring>

#include "platform/system_error.h"

namespace river {

// Opens a file and loads its start into a window, from which ReadAt serves small reads, going to
// the file for the rest. ReadAt relies on the size and windowSize set here, so a source is ready
// for it only after this has returned true.
bool OpenAvbSource(const std::string& path, AvbSource* source, std::string* reason) {
  ClearSystemError();
  source->file = OpenRead(path);
  if (!source->file) {
    const std::string cause = SystemError();
    // A FIFO, a device or a directory opens on some systems, but is never read as an AVB.
    const bool special = EntryExists(path) && !IsRegularFile(path);
    *reason = "cannot open: " + (special          ? std::string("not a regular file")
                                 : !cause.empty() ? cause
                                                  : std::string("not a readable file"));
    return false;
  }
  source->size = FileLength(source->file.get());
  if (source->size < 0) {
    *reason = "cannot tell its length";
    return false;
  }
  // An empty file passes with a window of 0 bytes; turning it down is left to the caller.
  source->windowSize = source->size < kWindowSize ? source->size : kWindowSize;
  ClearSystemError();
  if (!SeekTo(source->file.get(), 0) ||
      std::fread(source->window, 1, static_cast<size_t>(source->windowSize), source->file.get()) !=
          static_cast<size_t>(source->windowSize)) {
    const std::string cause = SystemError();
    *reason = "cannot read: " + (!cause.empty() ? cause : std::string("short read"));
    return false;
  }
  return true;
}

// A read is copied from the window only if it lies wholly inside: with 4096 bytes held, 10 bytes
// at 4090 end at 4100 and come from the file.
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

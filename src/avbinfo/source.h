// An AVB file opened for inspection: its length, its first 4096 bytes held in memory, and reads
// of small stretches anywhere else. Bitmaps are never held whole.
#pragma once

#include <cstdint>
#include <string>

#include "format/layout.h"
#include "platform/file.h"

namespace river {

struct AvbSource {
  File file;
  int64_t size = 0;
  unsigned char window[kWindowSize] = {};
  int64_t windowSize = 0;  // min(size, 4096)
};

// Opens `path` and reads its first window. False, with a one-line reason, when it cannot.
bool OpenAvbSource(const std::string& path, AvbSource* source, std::string* reason);

// Reads `n` bytes at `pos` (inside the file) into `out`, from the window when they lie in it.
bool ReadAt(AvbSource& source, int64_t pos, int64_t n, unsigned char* out);

}  // namespace river

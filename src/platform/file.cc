// The parts of the file layer that the C library alone provides on every platform.
#include "platform/file.h"

namespace river {

void FileCloser::operator()(std::FILE* file) const {
  std::fclose(file);
}

bool CloseChecked(File& file) {
  std::FILE* raw = file.release();
  if (raw == nullptr) return false;
  const bool flushed = std::fflush(raw) == 0;
  return std::fclose(raw) == 0 && flushed;
}

}  // namespace river

// Scans of the information block that need more than a formula.
#include "format/layout.h"

#include <cstring>

namespace river {

int64_t NameLength(const unsigned char* window, int64_t size) {
  if (size <= kNamePos) return 0;
  const void* zero = std::memchr(window + kNamePos, 0, static_cast<size_t>(size - kNamePos));
  if (zero == nullptr) return size - kNamePos;
  return static_cast<const unsigned char*>(zero) - (window + kNamePos);
}

}  // namespace river

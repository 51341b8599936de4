// POSIX causes: errno, in strerror's words.
#include <cerrno>
#include <cstring>

#include "platform/system_error.h"

namespace river {

void ClearSystemError() {
  errno = 0;
}

std::string SystemError() {
  return errno != 0 ? std::strerror(errno) : std::string();
}

}  // namespace river

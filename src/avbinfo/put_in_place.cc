// Renaming a finished avbinfo output into place, and what to say when that fails.
#include "avbinfo/put_in_place.h"

#include <cerrno>
#include <cstring>

#include "platform/console.h"

namespace river {

bool PutInPlace(TempFile& temp, const std::string& path, std::string* reason) {
  errno = 0;
  const char* failure = ByOutcome<const char*>(temp.PutInPlace(), nullptr, "cannot write %s",
                                               "cannot put %s in place: %s");
  if (failure != nullptr) *reason = Fmt(failure, path.c_str(), std::strerror(errno));
  return failure == nullptr;
}

}  // namespace river

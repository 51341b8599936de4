// Renaming a finished avbinfo output into place, and what to say when that fails.
#include "avbinfo/put_in_place.h"

#include <cerrno>
#include <cstring>

namespace river {

bool PutInPlace(TempFile& temp, const std::string& path, std::string* reason) {
  errno = 0;
  switch (temp.PutInPlace()) {
    case TempFile::kReplaced:
      return true;
    case TempFile::kCannotWrite:
      *reason = "cannot write " + path;
      return false;
    case TempFile::kCannotReplace:
      *reason = "cannot put " + path + " in place: " + std::strerror(errno);
      return false;
  }
  return false;
}

}  // namespace river

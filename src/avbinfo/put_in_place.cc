// Renaming a finished avbinfo output into place, and what to say when that fails.
#include "avbinfo/put_in_place.h"

#include "platform/console.h"
#include "platform/system_error.h"

namespace river {

// Puts a failed rename or a clash of names into words. PutInPlace clears the system error before
// the rename and FailureCause reads it afterwards, so the calls must keep that order.
std::string ClashReason(const NameClash& clash, const std::string& folder) {
  if (!clash.first.empty())
    return clash.first + " and " + clash.second + " differ only in letter case";
  return clash.unlisted ? folder + " cannot be read to look for it in any letter case" : "";
}

std::string FailureCause() {
  const std::string cause = SystemError();
  return cause.empty() ? "the system gave no cause" : cause;
}

bool PutInPlace(TempFile& temp, const std::string& path, std::string* reason) {
  ClearSystemError();
  const char* failure = ByOutcome<const char*>(temp.PutInPlace(), nullptr, "cannot write %s",
                                               "cannot put %s in place: %s");
  // Both formats get two arguments; the one with a single %s leaves the cause unused, which printf
  // allows.
  if (failure != nullptr) *reason = Fmt(failure, path.c_str(), FailureCause().c_str());
  return failure == nullptr;
}

}  // namespace river

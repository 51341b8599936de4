// The last step of every file avbinfo writes (a page, a side file of an extraction): the
// complete temporary file renamed over its place, with the reason in words when that fails.
#pragma once

#include <string>

#include "platform/temp_file.h"

namespace river {

// Puts `temp`, complete, in the place of `path`. On failure fills `reason` and returns false;
// the temporary file is then still there for its destructor to remove.
bool PutInPlace(TempFile& temp, const std::string& path, std::string* reason);

// A name clash in avbinfo's words, the one way it puts one: "<first> and <second> differ only in
// letter case", or for a folder that cannot be listed, `folder` (how the sentence names it)
// followed by " cannot be read to look for it in any letter case". Empty for no clash.
std::string ClashReason(const NameClash& clash, const std::string& folder);

// The cause that the platform's failed call left (platform/system_error.h), or words that say
// the system gave none: never a text that reads as success.
std::string FailureCause();

}  // namespace river

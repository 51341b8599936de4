// How a person types a command on this platform: the name of river's program and the separator
// that joins a name to a folder in what they type.
#pragma once

#include <string>

namespace river {

// "river.exe" on Windows, "river" elsewhere.
const char* RiverCommand();

// The separator that joins a name to `folder` as its user typed it: on Windows the last one that
// the folder holds (a backslash when it holds none), elsewhere a slash.
char SeparatorTypedIn(const std::string& folder);

}  // namespace river

// Paths as text, for every layer: the folder part of a path and a name joined to a folder. Both
// take a slash and a backslash as separators; names are UTF-8, which never puts a separator or
// ":" byte inside a character.
#pragma once

#include <string>

namespace river {

// The start of `path` up to and including its last separator, empty when it has none. With
// `driveLetters`, a leading drive ("C:") belongs to it too: "C:NAME" names NAME in the current
// directory of drive C:.
std::string FolderPart(const std::string& path, bool driveLetters);

// `name` inside `folder`, joined by `separator` unless `folder` is empty or already ends in a
// separator or, with `driveLetters`, is a drive alone ("C:", the current directory of drive C:).
// Without them "x:" is a folder like any other.
std::string JoinPath(const std::string& folder, const std::string& name, char separator,
                     bool driveLetters);

}  // namespace river

// Path composition from a base name: SplitPath takes a path apart into drive, directory, name
// and extension, MergePath joins them again. Both treat backslash and slash as separators. Names
// are UTF-8, which never puts a separator, "." or ":" byte inside a character.
#pragma once

#include <string>

namespace river {

struct PathParts {
  std::string drive;      // empty or a letter and ":"
  std::string directory;  // empty, or ending in its separator (or a whole "." / ".." part)
  std::string name;
  std::string extension;  // with its leading "."
};

PathParts SplitPath(const std::string& path);

std::string MergePath(const std::string& drive, const std::string& directory,
                      const std::string& name, const std::string& extension);

}  // namespace river

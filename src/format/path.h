// Path composition from a base name: SplitPath takes a path apart into drive, directory, name
// and extension, MergePath joins them again. Both treat backslash and slash as separators and
// honour double-byte characters through a lead-byte test that the caller passes in.
#pragma once

#include <string>

namespace river {

// Tells whether a byte opens a double-byte character; nullptr means no byte ever does.
using LeadByteTest = bool (*)(unsigned char);

struct PathParts {
  std::string drive;      // empty or a letter and ":"
  std::string directory;  // empty, or ending in its separator (or a whole "." / ".." part)
  std::string name;
  std::string extension;  // with its leading "."
};

PathParts SplitPath(const std::string& path, LeadByteTest isLead);

// `text` with the ASCII letters A-Z in lower case and every other byte as it is: how names are
// compared without regard to case.
std::string AsciiLowerCase(std::string text);

std::string MergePath(const std::string& drive, const std::string& directory,
                      const std::string& name, const std::string& extension, LeadByteTest isLead);

}  // namespace river

// Paths as text.
#include "base/paths.h"

namespace river {

std::string FolderPart(const std::string& path, bool driveLetters) {
  size_t length = driveLetters && path.size() >= 2 && path[1] == ':' ? 2 : 0;
  const size_t separator = path.find_last_of("/\\");
  // With drive letters, "C:NAME" has no separator and keeps the drive's 2, giving "C:"; in
  // "C:/A/B" the last one, at 4, gives 5, so "C:/A/".
  if (separator != std::string::npos && separator >= length) length = separator + 1;
  return path.substr(0, length);
}

std::string JoinPath(const std::string& folder, const std::string& name, char separator,
                     bool driveLetters) {
  if (folder.empty()) return name;
  const char last = folder.back();
  // A separator after a bare "C:" would turn the drive's current directory into its root.
  const bool ends =
      last == '/' || last == '\\' || (driveLetters && folder.size() == 2 && last == ':');
  return ends ? folder + name : folder + separator + name;
}

}  // namespace river

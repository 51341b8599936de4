// Windows commands: the program is river.exe, and a folder's own separator joins a name to it.
#include <string>

#include "base/paths.h"
#include "platform/shell.h"

namespace river {

const char* RiverCommand() {
  return "river.exe";
}

char SeparatorTypedIn(const std::string& folder) {
  const size_t last = folder.find_last_of("/\\");
  return last == std::string::npos ? '\\' : folder[last];
}

std::string TypedInFolder(const std::string& folder, const std::string& name) {
  return JoinPath(folder, name, SeparatorTypedIn(folder), true);
}

std::string QuotedForShell(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t&|<>^(),;=") == std::string::npos) return word;
  // Backslashes right before the closing quote would escape it: each is written twice.
  size_t trailing = 0;
  while (trailing < word.size() && word[word.size() - 1 - trailing] == '\\') ++trailing;
  return "\"" + word + std::string(trailing, '\\') + "\"";
}

}  // namespace river

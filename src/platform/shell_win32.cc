// Windows commands: the program is river.exe, and a folder's own separator joins a name to it.
#include "platform/shell.h"

namespace river {

const char* RiverCommand() {
  return "river.exe";
}

char SeparatorTypedIn(const std::string& folder) {
  const size_t last = folder.find_last_of("/\\");
  return last == std::string::npos ? '\\' : folder[last];
}

}  // namespace river

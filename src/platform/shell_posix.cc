// POSIX commands: the program is river, and names are joined by a slash.
#include "platform/shell.h"

namespace river {

const char* RiverCommand() {
  return "river";
}

char SeparatorTypedIn(const std::string&) {
  return '/';
}

}  // namespace river

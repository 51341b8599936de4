// POSIX: the first of LC_ALL, LC_MESSAGES and LANG that is set names the messages' locale.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/language.h"

namespace river {

bool JapaneseInterface() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::strncmp(value, "ja", 2) == 0;
  }
  return false;
}

}  // namespace river

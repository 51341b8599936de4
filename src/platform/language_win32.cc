// Windows: the user's UI language, as Explorer and the system's own dialogs show it.
#include <windows.h>

#include "platform/language.h"

namespace river {

bool JapaneseInterface() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

}  // namespace river

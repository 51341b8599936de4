// Names are held as UTF-8 on every platform (Windows converts them to and from UTF-16 at its
// system calls), and UTF-8 never puts a separator byte inside a character: no byte counts as the
// lead byte of a double-byte character.
#include "platform/code_page.h"

namespace river {

LeadByteTest PlatformLeadByteTest() {
  return nullptr;
}

}  // namespace river

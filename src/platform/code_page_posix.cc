// POSIX has no double-byte code page: names are bytes, and no byte opens a two-byte character.
#include "platform/code_page.h"

namespace river {

LeadByteTest PlatformLeadByteTest() {
  return nullptr;
}

}  // namespace river

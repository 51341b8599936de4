// Windows code page: the lead bytes are those of the ANSI code page, when it is a double-byte
// one.
#include <windows.h>

#include "platform/code_page.h"

namespace river {
namespace {

bool IsAnsiLeadByte(unsigned char byte) {
  return IsDBCSLeadByte(byte) != 0;
}

}  // namespace

LeadByteTest PlatformLeadByteTest() {
  CPINFO info;
  if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize < 2) return nullptr;
  return IsAnsiLeadByte;
}

}  // namespace river

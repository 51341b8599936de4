// Windows has no lead bytes for this program, whatever its ANSI code page: names are UTF-8
// inside. Run once as it comes and once under a double-byte code page (under wine,
// LC_ALL=ja_JP.UTF-8 gives code page 932); RIVER_TEST_EXPECT_ACP, when set, names the code page
// the run must have.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "format/path.h"
#include "platform/code_page.h"

namespace river {
namespace {

TEST(PlatformLeadBytes, NoneWhateverTheAnsiCodePage) {
  if (const char* expected = std::getenv("RIVER_TEST_EXPECT_ACP"); expected != nullptr) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
  }
  const LeadByteTest isLead = PlatformLeadByteTest();
  EXPECT_EQ(isLead, nullptr);
  // Katakana so, 0x83 0x5C in code page 932, arrives as UTF-8, which has no byte 0x5C in it.
  const PathParts parts = SplitPath("AV\\\xE3\x82\xBD", isLead);
  EXPECT_EQ(parts.directory, "AV\\");
  EXPECT_EQ(parts.name, "\xE3\x82\xBD");
}

}  // namespace
}  // namespace river

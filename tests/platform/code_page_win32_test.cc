// The lead-byte test of the ANSI code page on Windows, and its use in path composition. Run
// once as it comes and once under a double-byte code page (under wine, LC_ALL=ja_JP.UTF-8 gives
// code page 932); RIVER_TEST_EXPECT_ACP, when set, names the code page the run must have.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "format/path.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/temp_file.h"
#include "support/temp_dir.h"

namespace river {
namespace {

TEST(PlatformLeadBytes, FollowTheAnsiCodePage) {
  if (const char* expected = std::getenv("RIVER_TEST_EXPECT_ACP"); expected != nullptr) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
  }
  const LeadByteTest isLead = PlatformLeadByteTest();
  if (GetACP() != 932) {
    CPINFO info;
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    if (info.MaxCharSize == 1) {
      EXPECT_EQ(isLead, nullptr);
    }
    return;
  }
  ASSERT_NE(isLead, nullptr);
  for (int byte : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(isLead(static_cast<unsigned char>(byte)));
  for (int byte : {0x00, 0x41, 0x5C, 0x80, 0xA0, 0xDF}) {
    EXPECT_FALSE(isLead(static_cast<unsigned char>(byte))) << byte;
  }
  // A name that ends in a trail byte 0x5C stays one name: that byte is no separator.
  const PathParts parts = SplitPath("AV\\\x83\x5C", isLead);
  EXPECT_EQ(parts.directory, "AV\\");
  EXPECT_EQ(parts.name, "\x83\x5C");
}

TEST(PlatformLeadBytes, ANameEndingInATrailByte0x5CIsReplacedInItsDirectory) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
  test::TempDir dir;
  const std::string target = dir / "\x83\x5C.AVB";  // katakana so, then ".AVB"
  File old = OpenWrite(target);
  ASSERT_TRUE(old);
  std::fputs("old", old.get());
  ASSERT_TRUE(CloseChecked(old));
  EXPECT_EQ(ResolvePath(dir / "\x83\x5C.avb"), target);
  TempFile temp(dir / "\x83\x5C.avb");
  ASSERT_NE(temp.get(), nullptr);
  EXPECT_EQ(temp.path().rfind(dir.path() + "/" + kTempFilePrefix, 0), 0u) << temp.path();
  std::fputs("new", temp.get());
  ASSERT_EQ(temp.PutInPlace(), TempFile::kReplaced);
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"\x83\x5C.AVB", "new"}}));
}

}  // namespace
}  // namespace river

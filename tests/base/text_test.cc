// The pure helpers of src/base: printf into a string of any length, ASCII-only lower case,
// slashes, and the folder part of a path and a name joined to a folder.
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/paths.h"

namespace river {
namespace {

TEST(Text, FmtTakesWhateverLengthTheTextNeeds) {
  EXPECT_EQ(Fmt("group %d of %s", 7, "HEAD"), "group 7 of HEAD");
  EXPECT_EQ(Fmt("%s", ""), "");
  const std::string longName(5000, 'n');
  EXPECT_EQ(Fmt("[%s]", longName.c_str()), "[" + longName + "]");
}

TEST(Text, LowerCaseAndSlashesTouchOnlyTheirBytes) {
  // "É" (C3 89) and a Shift_JIS trail byte 0x5C stay as they are; only A-Z and backslashes change.
  EXPECT_EQ(AsciiLowerCase("HeAD_01.BMP \xC3\x89Z"), "head_01.bmp \xC3\x89z");
  EXPECT_EQ(AsciiLowerCase("@[`{"), "@[`{");
  EXPECT_EQ(ForwardSlashes("a\\b/c\\"), "a/b/c/");
  EXPECT_EQ(ForwardSlashes("\x95\\"), "\x95/");
}

TEST(Paths, FolderPart) {
  struct Case {
    const char* path;
    bool driveLetters;
    const char* folder;
  };
  for (const Case& c :
       {Case{"NAME", false, ""}, Case{"a/b/NAME", false, "a/b/"},
        Case{"a\\b\\NAME", false, "a\\b\\"}, Case{"/NAME", false, "/"}, Case{"dir/", false, "dir/"},
        Case{"C:NAME", false, ""}, Case{"C:NAME", true, "C:"}, Case{"C:\\NAME", true, "C:\\"},
        Case{"C:\\a/NAME", true, "C:\\a/"}, Case{"", true, ""}, Case{"a:b/NAME", false, "a:b/"}}) {
    EXPECT_EQ(FolderPart(c.path, c.driveLetters), c.folder) << c.path;
  }
}

TEST(Paths, JoinPath) {
  struct Case {
    const char* folder;
    char separator;
    bool driveLetters;
    const char* joined;
  };
  for (const Case& c :
       {Case{"", '/', true, "HEAD"}, Case{"edit", '/', true, "edit/HEAD"},
        Case{"edit", '\\', true, "edit\\HEAD"}, Case{"edit/", '\\', true, "edit/HEAD"},
        Case{"edit\\", '/', true, "edit\\HEAD"}, Case{"C:", '\\', true, "C:HEAD"},
        Case{"AB:", '/', true, "AB:/HEAD"}, Case{"x:", '/', false, "x:/HEAD"},
        Case{"ab:", '/', false, "ab:/HEAD"}}) {
    EXPECT_EQ(JoinPath(c.folder, "HEAD", c.separator, c.driveLetters), c.joined) << c.folder;
  }
}

}  // namespace
}  // namespace river

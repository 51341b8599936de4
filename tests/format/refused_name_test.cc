// river's lines for a name its lookup refused: the folder that cannot be listed, the two entries
// that make it ambiguous, both in that order, or nothing.
#include "format/refused_name.h"

#include <gtest/gtest.h>

namespace river {
namespace {

TEST(RefusedNameLines, SaysEachReasonInItsLine) {
  NameClash none;
  NameClash ambiguous{"a/HEAD.hed", "a/head.hed", false};
  NameClash unlisted{"", "", true};
  NameClash both{"a/HEAD.hed", "a/head.hed", true};
  const std::string ambiguousLine =
      "Error : a/Head.hed is ambiguous: a/HEAD.hed and a/head.hed differ only in letter case.\n";
  const std::string unlistedLine =
      "Error : Can't read the folder of a/Head.hed to look for it in any letter case.\n";
  EXPECT_EQ(RefusedNameLines("a/Head.hed", none), "");
  EXPECT_EQ(RefusedNameLines("a/Head.hed", ambiguous), ambiguousLine);
  EXPECT_EQ(RefusedNameLines("a/Head.hed", unlisted), unlistedLine);
  EXPECT_EQ(RefusedNameLines("a/Head.hed", both), unlistedLine + ambiguousLine);
}

}  // namespace
}  // namespace river

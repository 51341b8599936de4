// The number rule for the mode argument.
#include "cli/entry.h"

#include <gtest/gtest.h>

namespace river {
namespace {

// Leading white space and one sign are accepted, digits count up to the first other character, and
// the low 16 bits remain: 65541 gives 5, -1 gives 65535, no digits give 0.
TEST(ModeNumber, FollowsTheNumberRule) {
  const struct {
    const char* text;
    uint16_t mode;
  } cases[] = {
      {"3", 3},     {"3abc", 3},   {"x", 0},    {"", 0},           {"65536", 0},
      {"65541", 5}, {"-1", 65535}, {"6", 6},    {"+2", 2},         {" \t\n\v\f\r4", 4},
      {"- 1", 0},   {"+-1", 0},    {"0005", 5}, {"4294967297", 1}, {"-4294967295", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseModeNumber(c.text), c.mode) << '"' << c.text << '"';
}

}  // namespace
}  // namespace river

// Base names typed with their extension, as a file dragged into the console or a whole name
// copied gives them: the run fails as before, and when the name is an existing file one more
// line after the failing one says what to type instead.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

const char kFinalFailure[] = "Error occurred. Program terminated.\n";

AvbDescription Head() {
  return AvbDescription()
      .Name("Face")
      .Icon(MakeBitmap(16, 16, 90, 'c'))
      .Group(MakeBitmap(40, 30, 300, 'h'), MakeBitmap(40, 30, 80, 'm'));
}

AvbDescription Body() {
  return AvbDescription().Name("Figure").Group(MakeBitmap(20, 50, 200, 'b'),
                                               MakeBitmap(20, 50, 60, 'k'));
}

std::string Hint(const std::string& base) {
  return "Give the name without .avb: " + base + "\n";
}

struct TypedCase {
  const char* what;
  Files before;
  std::vector<std::string> args;
  std::string out;
  Files after;  // empty: the files as before
};

TEST(TypedWithExtension, NamesTheBaseNameAfterTheFailingLine) {
  const Bytes head = MakeAvb(Head()).bytes;
  const Bytes body = MakeAvb(Body()).bytes;
  const Files pair{{"head.avb", head}, {"body.avb", body}};
  const Files inSub{{"sub/", ""}, {"sub/head.avb", head}};
  const Files folder{{"head.avb/", ""}};
  Files headSplit = pair;
  headSplit["head.hed"] = MakeAvb(Head()).InfoBlock();
  headSplit["head.bmp"] = Head().icon;
  headSplit["HDGRP_00.BMP"] = Head().groups[0].image;
  headSplit["HDMSKA00.BMP"] = Head().groups[0].image;
  headSplit["HDMSKB00.BMP"] = Head().groups[0].mask;

  const TypedCase cases[] = {
      {"mode 0", pair, {"0", "head.avb"}, "Can't open head.avb.AVB file.\n" + Hint("head"), {}},
      // The extension in any case; the file is found as the split would find it.
      {"mode 0, upper case",
       pair,
       {"0", "head.AVB"},
       "Can't open head.AVB.AVB file.\n" + Hint("head"),
       {}},
      {"mode 0, in a folder",
       inSub,
       {"0", "sub/head.avb"},
       "Can't open sub/head.avb.AVB file.\n" + Hint("sub/head"),
       {}},
      {"mode 2", pair, {"2", "head.avb"}, Hint("head"), {}},
      {"mode 5, both",
       pair,
       {"5", "head.avb", "body.avb"},
       "Can't open head.avb.AVB file.\n" + Hint("head") + "Head avb splitting : -1\n",
       {}},
      {"mode 5, the body",
       pair,
       {"5", "head", "body.avb"},
       SplitLines(Head(), true) + "Can't open body.avb.AVB file.\n" + Hint("body") +
           "Body avb splitting : -1\n",
       headSplit},
      // No such file, or no file at all: the run fails as it always did.
      {"a name that is no file", pair, {"0", "face.avb"}, "Can't open face.avb.AVB file.\n", {}},
      {"a folder", folder, {"0", "head.avb"}, "Can't open head.avb.AVB file.\n", {}},
      {"the extension alone", {{".avb", head}}, {"0", ".avb"}, "Can't open .avb.AVB file.\n", {}},
  };
  for (const TypedCase& c : cases) {
    TempDir dir;
    dir.WriteAll(c.before);
    const RunResult run = RunRiverIn(dir.path(), c.args, "y");
    EXPECT_EQ(run.out, c.out + kFinalFailure) << c.what;
    EXPECT_EQ(run.status, 255) << c.what;
    EXPECT_EQ(dir.Files(), c.after.empty() ? c.before : c.after) << c.what;
  }
}

// Typed with a Japanese input method left on: a mode in full-width digits, which the number rule
// would read as mode 0, is refused with its half-width form before anything is read or written.
TEST(FullWidth, AModeInFullWidthDigitsIsRefused) {
  const struct {
    const char* typed;
    const char* half;
  } cases[] = {{"\xEF\xBC\x95", "5"},                // ５
               {"\xEF\xBC\x91\xEF\xBC\x92x", "12"},  // １２x
               {" +\xEF\xBC\x90", "+0"}};            // +０
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("head.avb", MakeAvb(Head()).bytes);
    dir.Write("body.avb", MakeAvb(Body()).bytes);
    const Files before = dir.Files();
    const RunResult run = RunRiverIn(dir.path(), {c.typed, "head", "body"}, "y");
    EXPECT_EQ(run.out, std::string("Error : The mode ") + c.typed +
                           " is written in full-width digits: type " + c.half +
                           ", with the IME off.\n" + kFinalFailure)
        << c.half;
    EXPECT_EQ(run.status, 255) << c.half;
    EXPECT_EQ(dir.Files(), before) << c.half;
  }
}

// Arguments run together by full-width spaces make too few: the usage text, then what to type.
// A full-width space inside a name that comes with the right count of arguments is a name.
TEST(FullWidth, ArgumentsRunTogetherByFullWidthSpacesGetALineAfterTheUsage) {
  TempDir dir;
  const RunResult run = RunRiverIn(dir.path(), {"5\xE3\x80\x80head\xE3\x80\x80"
                                                "body"});
  EXPECT_EQ(run.status, 0);
  const std::string line =
      "An argument holds a full-width space: separate the arguments with half-width\n"
      "spaces, with the IME off.\n";
  ASSERT_GE(run.out.size(), line.size());
  EXPECT_EQ(run.out.substr(0, 8), "\nUsage :");
  EXPECT_EQ(run.out.substr(run.out.size() - line.size()), line);

  const std::string name =
      "my\xE3\x80\x80"
      "face";  // my　face
  dir.Write(name + ".avb", MakeAvb(Head()).bytes);
  const RunResult split = RunRiverIn(dir.path(), {"3", name});
  EXPECT_EQ(split.status, 0) << split.out;
  EXPECT_TRUE(dir.Has(name + ".hed"));
}

}  // namespace
}  // namespace river::test

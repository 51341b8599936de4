// What a drop of files on river.exe does: which of two AVBs is the head, and the sentence for
// every drop that cannot be converted.
#include "cli/drop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/messages.h"
#include "support/avb_fixture.h"
#include "support/temp_dir.h"

namespace river {
namespace {

using test::AvbDescription;
using test::MakeAvb;
using test::MakeBitmap;

// The icon bitmap is what sets this avatar apart: Body() below is built without one, and the tests
// rely on that difference to tell the two roles apart.
test::Bytes Head() {
  return MakeAvb(AvbDescription()
                     .Name("Face")
                     .Icon(MakeBitmap(16, 16, 90, 'c'))
                     .Group(MakeBitmap(40, 30, 300, 'h'), MakeBitmap(40, 30, 80, 'm')))
      .bytes;
}

test::Bytes Body() {
  return MakeAvb(AvbDescription().Name("Figure").Group(MakeBitmap(20, 50, 200, 'b'),
                                                       MakeBitmap(20, 50, 60, 'k')))
      .bytes;
}

TEST(Drop, TheAvbWithTheIconIsTheHead) {
  test::TempDir dir;
  dir.Write("a.avb", Head());
  dir.Write("b.AVB", Body());
  const std::string a = dir / "a.avb";
  const std::string b = dir / "b.AVB";
  // Both orders name the same two files and expect the same plan, so the head has to be found from
  // the contents and not from the position.
  for (const bool headFirst : {true, false}) {
    const char* argv[] = {"river", headFirst ? a.c_str() : b.c_str(),
                          headFirst ? b.c_str() : a.c_str(), nullptr};
    ASSERT_TRUE(IsDrop(3, argv));
    const DropPlan plan = PlanDrop(3, argv, false);
    EXPECT_EQ(plan.sentence, nullptr);
    // The planned names are base names: the extension is gone, in lower case (a.avb) as in upper
    // case (b.AVB), while the folder stays.
    EXPECT_EQ(plan.head, dir / "a");
    EXPECT_EQ(plan.body, dir / "b");
  }
}

TEST(Drop, SaysWhatToDropWhenItCannotConvert) {
  test::TempDir dir;
  dir.Write("head.avb", Head());
  dir.Write("face.avb", Head());
  dir.Write("body.avb", Body());
  dir.Write("figure.avb", Body());
  dir.Write("notes.txt", "a text");
  dir.Write("broken.avb", "not an avatar");
  // Each row starts with a readable AVB, because IsDrop must accept the row before PlanDrop can
  // give its sentence. One or three files get the sentence about the count; two files that don't
  // make one head and one body get the other.
  const struct {
    std::vector<std::string> files;
    const char* english;
    const char* japanese;
  } cases[] = {
      {{"head.avb"}, kDropTwoFiles, kDropTwoFilesJa},
      {{"head.avb", "body.avb", "figure.avb"}, kDropTwoFiles, kDropTwoFilesJa},
      {{"head.avb", "face.avb"}, kDropHeadUntold, kDropHeadUntoldJa},
      {{"body.avb", "figure.avb"}, kDropHeadUntold, kDropHeadUntoldJa},
      {{"head.avb", "notes.txt"}, kDropHeadUntold, kDropHeadUntoldJa},
      {{"head.avb", "broken.avb"}, kDropHeadUntold, kDropHeadUntoldJa},
  };
  for (const auto& c : cases) {
    std::vector<std::string> paths;
    // All paths are stored before the first c_str() is taken, since a growing vector may move its
    // strings and leave earlier pointers dangling.
    for (const std::string& file : c.files) paths.push_back(dir / file);
    std::vector<const char*> argv = {"river"};
    for (const std::string& path : paths) argv.push_back(path.c_str());
    argv.push_back(nullptr);
    // The closing null is not counted: two files make four entries and an argc of 3.
    const int argc = static_cast<int>(argv.size()) - 1;
    ASSERT_TRUE(IsDrop(argc, argv.data())) << c.files[0];
    EXPECT_STREQ(PlanDrop(argc, argv.data(), false).sentence, c.english) << c.files.size();
    EXPECT_STREQ(PlanDrop(argc, argv.data(), true).sentence, c.japanese) << c.files.size();
  }
}

// A mode, a name that is no file or a file that is no AVB: the command line as always.
TEST(Drop, IsNoDropWithoutAnAvbFileFirst) {
  test::TempDir dir;
  dir.Write("head.avb", Head());
  dir.Write("5", "a file named as a mode");
  dir.MakeDir("folder.avb");
  const std::string head = dir / "head.avb";
  // The second argument is a good AVB every time, so the first alone decides. "head" lacks its
  // extension and so names no file, and folder.avb has the right name but is a directory.
  for (const std::string& first :
       {std::string("5"), dir / "5", dir / "head", dir / "folder.avb", dir / "missing.avb"}) {
    const char* argv[] = {"river", first.c_str(), head.c_str(), nullptr};
    EXPECT_FALSE(IsDrop(3, argv)) << first;
  }
  // With an argc of 1, argv[1] is already the closing null, so there is no first file to look at.
  const char* none[] = {"river", nullptr};
  EXPECT_FALSE(IsDrop(1, none));
}

}  // namespace
}  // namespace river

// Modes 3 and 4: the type line, the information block line and the header file.
#include <gtest/gtest.h>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

using Files = std::map<std::string, Bytes>;

// RefusedFilesLeaveNothingBehind cuts this AVB to 4095 bytes, so MakeAvb must make it at least
// that long even for so little content.
Avb SmallAvb() {
  return MakeAvb(AvbDescription().Icon("ICON").Group("image", "mask").Group("i2", "m2"));
}

// Modes 3 and 4 print neither an emotion count nor an icon line, as they stop after the header
// file.
std::string HeaderLines(const Avb& avb) {
  return "Type : 9\nInformation block : " + std::to_string(avb.infoBlockSize) + " bytes.\n";
}

TEST(SplitHeader, Mode3WritesTheInformationBlockBesideTheAvb) {
  TempDir dir;
  const Avb avb = SmallAvb();
  dir.Write("HEAD.avb", avb.bytes);
  const RunResult run = RunRiverIn(dir.path(), {"3", "HEAD"});
  EXPECT_EQ(run.out, HeaderLines(avb) + "Completed.\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Files(), (Files{{"HEAD.avb", avb.bytes}, {"HEAD.hed", avb.InfoBlock()}}));
}

// The header is named BODY.HED, not after the base name "figure". Both passes share one directory,
// so the second also checks that an existing header file is replaced without a question.
TEST(SplitHeader, Mode4WritesBodyHedInTheBaseNamesDirectory) {
  TempDir dir;
  dir.MakeDir("sub");
  const Avb avb = SmallAvb();
  dir.Write("sub/figure.avb", avb.bytes);
  for (const char* base : {"sub/figure", "sub\\figure"}) {
    const RunResult run = RunRiverIn(dir.path(), {"4", base});
    EXPECT_EQ(run.out, HeaderLines(avb) + "Completed.\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        dir.Files(),
        (Files{{"sub/", ""}, {"sub/figure.avb", avb.bytes}, {"sub/BODY.HED", avb.InfoBlock()}}));
  }
}

TEST(SplitHeader, FindsTheAvbWithoutRegardToCase) {
  TempDir dir;
  const Avb avb = SmallAvb();
  dir.Write("Head.AVB", avb.bytes);
  const RunResult run = RunRiverIn(dir.path(), {"3", "HEAD"});
  EXPECT_EQ(run.status, 0);
  // The header takes its name from the argument, HEAD, and not from the spelling of the file that
  // was found.
  EXPECT_EQ(dir.Files(), (Files{{"Head.AVB", avb.bytes}, {"HEAD.hed", avb.InfoBlock()}}));
}

// These checks come before the header file is created, so only the AVB may remain.
TEST(SplitHeader, RefusedFilesLeaveNothingBehind) {
  Avb twoTable = SmallAvb();
  // This is the low byte of the table type. The type line is printed before the type is refused,
  // so it still appears in the output.
  twoTable.bytes[static_cast<size_t>(twoTable.nameLength + 23)] = 4;
  Avb typeTen = SmallAvb();
  // The type is printed in hexadecimal, so 10 shows as "a".
  typeTen.bytes[static_cast<size_t>(typeTen.nameLength + 23)] = 10;
  // A name that ends at byte 4074, leaving no room for the first record's image offset, and one
  // with no zero byte in the window at all.
  Avb longName = MakeAvb(AvbDescription().Name(std::string(4066, 'N')).Group("i", "m"));
  Avb endlessName = MakeAvb(AvbDescription().Name(std::string(4100, 'N')).Group("i", "m"));
  // Here out holds the lines before the closing error line. The last two cases have no type line,
  // because the type lies behind the name and cannot be reached until the name's end is found and
  // the fields are known to fit.
  const struct {
    const char* what;
    Bytes bytes;
    std::string out;
  } cases[] = {
      {"4095 bytes", SmallAvb().bytes.substr(0, 4095), "Not enough memory.\n"},
      {"two-table form", twoTable.bytes, "Type : 4\nHEAD.AVB is Not supported type(type 4-5).\n"},
      {"type 10", typeTen.bytes, "Type : a\nHEAD.AVB is Not supported type(type 4-5).\n"},
      {"fields past the window", longName.bytes,
       "HEAD.AVB is broken: the fields after the name string run past the first 4096 bytes.\n"},
      {"name past the window", endlessName.bytes,
       "HEAD.AVB is broken: the name string runs past the first 4096 bytes.\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("HEAD.avb", c.bytes);
    const RunResult run = RunRiverIn(dir.path(), {"3", "HEAD"});
    EXPECT_EQ(run.out, c.out + "Error occurred. Program terminated.\n") << c.what;
    EXPECT_EQ(run.status, 255) << c.what;
    EXPECT_EQ(dir.Files(), (Files{{"HEAD.avb", c.bytes}})) << c.what;
  }
}

// The directory sub does not exist either, and the failed run must not create it.
TEST(SplitHeader, MissingAvb) {
  TempDir dir;
  const RunResult run = RunRiverIn(dir.path(), {"4", "sub/BODY"});
  EXPECT_EQ(run.out, "Can't open sub/BODY.AVB file.\nError occurred. Program terminated.\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(dir.Files().empty());
}

TEST(SplitHeader, AcceptedEdges) {
  // Exactly 4096 bytes, a nonzero high byte of the table type, a name of 4065 bytes (its last
  // field read ends at byte 4095), and an empty name.
  const Avb highByte = MakeAvb(AvbDescription().Type(9, 0x7f).Group("i", "m"));
  const Avb exact = MakeAvb(AvbDescription().Group("i", "m").MinSize(4096));
  // Guards the premise: with a longer file this case would no longer test the smallest size
  // accepted, one byte above the 4095 refused earlier.
  ASSERT_EQ(exact.bytes.size(), 4096u);
  // One more byte in the name would push the last field past the window, which is the refused name
  // of 4066 bytes.
  const Avb longest = MakeAvb(AvbDescription().Name(std::string(4065, 'N')).Group("i", "m"));
  const Avb noName = MakeAvb(AvbDescription().Name("").Group("i", "m"));
  for (const Avb* avb : {&highByte, &exact, &longest, &noName}) {
    TempDir dir;
    dir.Write("HEAD.avb", avb->bytes);
    const RunResult run = RunRiverIn(dir.path(), {"3", "HEAD"});
    EXPECT_EQ(run.out, HeaderLines(*avb) + "Completed.\n");
    EXPECT_EQ(dir.Read("HEAD.hed"), avb->InfoBlock());
  }
}

// The header file is written beside its place and renamed into it only when complete, so a copy
// that fails part way leaves an old header file as it was, and no header file where there was
// none.
TEST(SplitHeader, BlockSizeBeyondTheFileLeavesTheOldHeaderFile) {
  Avb avb = MakeAvb(AvbDescription().Group("i", "m").MinSize(9000));
  // The block claims 5000 bytes more than the file has. With a file of at least 9000 bytes the
  // copy has plenty to write before it runs short, so the failure comes in the middle and not at
  // the start.
  const int64_t blockSize = static_cast<int64_t>(avb.bytes.size()) + 5000;
  PutU32(avb.bytes, avb.nameLength + 19, static_cast<uint32_t>(blockSize));
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old);
    TempDir dir;
    dir.Write("HEAD.avb", avb.bytes);
    if (old) dir.Write("HEAD.hed", "old header");
    const RunResult run = RunRiverIn(dir.path(), {"3", "HEAD"});
    // The expected size is blockSize, since avb.infoBlockSize still holds the value from before
    // the patch.
    EXPECT_EQ(run.out, "Type : 9\nInformation block : " + std::to_string(blockSize) +
                           " bytes.\nfile HEAD.hed write error.\n"
                           "Error occurred. Program terminated.\n");
    EXPECT_EQ(run.status, 255);
    std::map<std::string, Bytes> left{{"HEAD.avb", avb.bytes}};
    // Without an old header the AVB must be alone, which also shows that no partly written file
    // stays under another name.
    if (old) left["HEAD.hed"] = "old header";
    EXPECT_EQ(dir.Files(), left);
  }
}

// A size of 0 is no error in mode 3, though the emotion records then lie outside the block: this
// mode does not check them, while mode 0 refuses records that run past it.
TEST(SplitHeader, EmptyInformationBlockGivesAnEmptyHeaderFile) {
  TempDir dir;
  Avb avb = SmallAvb();
  PutU32(avb.bytes, avb.nameLength + 19, 0);
  dir.Write("HEAD.avb", avb.bytes);
  const RunResult run = RunRiverIn(dir.path(), {"3", "HEAD"});
  EXPECT_EQ(run.out, "Type : 9\nInformation block : 0 bytes.\nCompleted.\n");
  EXPECT_EQ(dir.Read("HEAD.hed"), "");
}

}  // namespace
}  // namespace river::test

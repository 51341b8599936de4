// avbinfo on damaged copies of sound files: each kind of layout fault is reported, naming its
// record or group, and header oddities of a bitmap are noted without counting as problems.
#include <gtest/gtest.h>

#include <functional>

#include "format/layout.h"
#include "support.h"

namespace river::test {
namespace {

using Lines = std::vector<std::string>;

// The literal numbers in the expected lines follow from these three constants: the head table's
// tag stands at 28, its count at 30 and its first record at 32, and infoBlockSize is 5 + 33 + 43 *
// 4 + 35 * 3 = 315. A sample with another name length or record count needs those literals changed
// too.
const int64_t kL = 5;  // the samples' name "Smile"
// Records 0 to 2 form head group 0 and record 3 is group 1 by itself, so a case that must keep
// group 0 consistent changes three records, and one that targets group 1 changes a single one.
const int64_t kH = 4;  // head records, in groups of 3 and 1
// Records 0 and 1 form body group 0, record 2 is group 1.
const int64_t kB = 3;  // body records, in groups of 2 and 1

std::string N(int64_t value) {
  return std::to_string(value);
}

// The converted samples as a mode 0/1/2 build leaves them: mask A stored.
Bytes TwoTable() {
  // The last argument is the easy-mode switch; true would leave mask A empty, and the cases that
  // shift it need a real stretch there.
  return ExpectedBuild(SampleHead(), SampleBody(), false);
}

// `k` picks the offset: 0 the image, 1 mask A, 2 mask B. The value comes back unsigned, so a case
// that wants a negative offset writes its two's complement.
uint32_t Head(const Bytes& avb, int i, int k) {
  return GetU32(avb, HeadFieldPos(kL, i, k));
}
// `k` is 0 for the image and 2 for the mask. The position depends on kH because the body table
// follows the head records; it holds only while the head table keeps its four records.
uint32_t Body(const Bytes& avb, int i, int k) {
  return GetU32(avb, BodyFieldPos(kL, kH, i, k));
}
std::string E(const Bytes& avb) {
  return N(static_cast<int64_t>(avb.size()));
}

// One row of the table test: a way to damage a sound file and the complete list of problem lines
// that avbinfo must then print.
struct Case {
  const char* what;
  std::function<Bytes()> damaged;
  // Takes the damaged bytes because many expected lines quote offsets or sizes that depend on the
  // samples; reading them back keeps such lines right when a sample bitmap changes size.
  std::function<Lines(const Bytes&)> problems;  // expected, given the damaged file
};

// Each call gets a directory of its own, and avbinfo runs inside it on the bare name, so messages
// say "X.avb" with no temporary path in them.
RunResult Inspect(const Bytes& avb) {
  TempDir dir;
  dir.Write("X.avb", avb);
  return RunAvbinfoIn(dir.path(), {"X.avb"});
}

// The control for the cases below: they expect exact problem lists, so both starting files,
// two-table and single-table, must give none before any damage.
TEST(DamagedFiles, BaseFilesAreSound) {
  for (const Bytes& avb : {TwoTable(), MakeAvb(SampleHead()).bytes}) {
    const RunResult run = Inspect(avb);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ProblemLines(run.out), Lines{}) << run.out;
  }
}

TEST(DamagedFiles, EveryLayoutFaultIsReported) {
  const Case cases[] = {
      {"an image beyond the end of the file",
       [] {
         Bytes a = TwoTable();
         // Only this offset is reported: body group 0's mask, which runs up to this image, draws
         // no second line.
         PutU32(a, BodyFieldPos(kL, kH, 2, 0), static_cast<uint32_t>(a.size() + 100));
         return a;
       },
       [](const Bytes& a) {
         return Lines{"body group 1 image: offset " + N(static_cast<int64_t>(a.size()) + 100) +
                      " lies outside the file (" + E(a) + " bytes)"};
       }},
      {"a negative offset",
       [] {
         Bytes a = TwoTable();
         // 0xfffffff0 read as a signed 32-bit number is -16. All three records of the group get
         // it, or the disagreement between them would add lines of its own.
         for (int i = 0; i < 3; ++i) PutU32(a, HeadFieldPos(kL, i, 2), 0xfffffff0u);
         return a;
       },
       [](const Bytes& a) {
         return Lines{"head group 0 mask B: offset -16 lies outside the file (" + E(a) + " bytes)"};
       }},
      {"a mask placed before its image: negative size",
       [] {
         Bytes a = TwoTable();
         // Mask A's offset is also where the image ends, so the image's size becomes -10.
         PutU32(a, HeadFieldPos(kL, 3, 1), Head(a, 3, 0) - 10);
         return a;
       },
       [](const Bytes& a) {
         return Lines{"head group 1 image: range " + N(Head(a, 3, 0)) + ".." + N(Head(a, 3, 1)) +
                      " has negative size, head group 1 mask A beginning before it: the "
                      "bitmaps are out of order"};
       }},
      {"body groups in swapped order",
       [] {
         Bytes a = TwoTable();
         // An untouched copy supplies the offsets: by the time record 2 is written, record 0 of
         // `a` already holds the other group's values.
         const Bytes b = TwoTable();
         for (int k : {0, 2}) {
           PutU32(a, BodyFieldPos(kL, kH, 0, k), Body(b, 2, k));
           PutU32(a, BodyFieldPos(kL, kH, 1, k), Body(b, 2, k));
           PutU32(a, BodyFieldPos(kL, kH, 2, k), Body(b, 0, k));
         }
         return a;
       },
       [](const Bytes& a) {
         // Only the step from group 0 to group 1 now runs backwards. Group 1's mask, last in the
         // table, runs on without a line although it begins early in the file.
         return Lines{"body group 0 mask: range " + N(Body(a, 0, 2)) + ".." + N(Body(a, 2, 0)) +
                      " has negative size, body group 1 image beginning before it: the bitmaps "
                      "are out of order"};
       }},
      {"a group's image inside the information block",
       [] {
         Bytes a = TwoTable();
         // Offset 100 lies in the head table, below the 315 where the icon begins, so the icon's
         // range turns negative as well.
         for (int i = 0; i < 3; ++i) PutU32(a, HeadFieldPos(kL, i, 0), 100);
         return a;
       },
       [](const Bytes& a) {
         // What now stands at bytes 18-25 of the "image" is no longer half the recorded sizes.
         const auto w = static_cast<int32_t>(GetU32(a, 100 + 18));
         // Width and height sit at bytes 18 and 22 of a bitmap. Here byte 118 is where head record
         // 2 begins (32 + 2 * 43), so the "width" is the image offset just written, 100, and its
         // half 50; the "height" is the four bytes after it.
         const auto h = static_cast<int32_t>(GetU32(a, 100 + 22));
         return Lines{
             "icon: range 315..100 has negative size, head group 0 image beginning "
             "before it: the bitmaps are out of order",
             "head group 0: xSize 20 is not half the image's width " + N(w) + " (" +
                 N(HalfDimension(w)) + ")",
             "head group 0: ySize 15 is not half the image's height " + N(h) + " (" +
                 N(HalfDimension(h)) + ")"};
       }},
      {"head records of one group that disagree on mask B",
       [] {
         Bytes a = TwoTable();
         // The image offset stays the same, so the record remains in group 0 and is measured
         // against the group's first record instead of starting a group.
         PutU32(a, HeadFieldPos(kL, 1, 2), Head(a, 1, 2) + 4);
         return a;
       },
       [](const Bytes& a) {
         return Lines{"head record 1: maskBOffset " + N(Head(a, 0, 2) + 4) +
                      " differs from record 0 of its group (" + N(Head(a, 0, 2)) + ")"};
       }},
      {"head records of one group that disagree on mask A and ySize",
       [] {
         Bytes a = TwoTable();
         // Two fields of one record differ, and each gets its own line.
         PutU32(a, HeadFieldPos(kL, 2, 1), Head(a, 2, 1) + 1);
         PutU16(a, HeadYSizePos(kL, 2), 99);
         return a;
       },
       [](const Bytes& a) {
         return Lines{"head record 2: maskAOffset " + N(Head(a, 0, 1) + 1) +
                          " differs from record 0 of its group (" + N(Head(a, 0, 1)) + ")",
                      "head record 2: ySize 99 differs from record 0 of its group (15)"};
       }},
      {"body records of one group that disagree",
       [] {
         Bytes a = TwoTable();
         PutU32(a, BodyFieldPos(kL, kH, 1, 2), Body(a, 1, 2) + 1);
         return a;
       },
       [](const Bytes& a) {
         return Lines{"body record 1: maskOffset " + N(Body(a, 0, 2) + 1) +
                      " differs from record 0 of its group (" + N(Body(a, 0, 2)) + ")"};
       }},
      {"xSize and ySize other than half the image",
       [] {
         Bytes a = TwoTable();
         // Half of an odd dimension rounds down: 21 gives 10, so 11 is wrong although it is the
         // nearest whole number above 10.5.
         PutU16(a, HeadXSizePos(kL, 3), 11);
         // Changed in the whole group, so that the fault is the size against the image and not a
         // disagreement between records.
         for (int i = 0; i < 3; ++i) PutU16(a, HeadYSizePos(kL, i), 16);
         return a;
       },
       [](const Bytes&) {
         return Lines{"head group 0: ySize 16 is not half the image's height 30 (15)",
                      "head group 1: xSize 11 is not half the image's width 21 (10)"};
       }},
      {"a head tag with a high byte",
       [] {
         Bytes a = TwoTable();
         // 0x0104 is 260, whose low byte is the right tag 4; the case fails if only that byte is
         // compared.
         PutU16(a, TableTypePos(kL), 0x0104);
         return a;
       },
       [](const Bytes&) { return Lines{"head table: tag 260 at offset 28, where 4 belongs"}; }},
      {"a wrong body tag",
       [] {
         Bytes a = TwoTable();
         PutU16(a, BodyTableTypePos(kL, kH), 7);
         return a;
       },
       [](const Bytes&) {
         return Lines{"body table: tag 7 at offset " + N(BodyTableTypePos(kL, kH)) +
                      ", where 5 belongs"};
       }},
      {"a wrong end tag",
       [] {
         Bytes a = TwoTable();
         PutU16(a, EndTagPos(kL, kH, kB), 0);
         return a;
       },
       [](const Bytes&) {
         return Lines{"end tag: tag 0 at offset " + N(EndTagPos(kL, kH, kB)) + ", where 6 belongs"};
       }},
      {"a head count that puts the body tag inside a record",
       [] {
         Bytes a = TwoTable();
         // With three records the body tag is looked for at 32 + 3 * 43 = 161, the start of record
         // 3, so the tag reported is the low 16 bits of that record's image offset.
         PutU16(a, CountPos(kL), 3);
         return a;
       },
       [](const Bytes& a) {
         return Lines{"body table: tag " + N(Head(a, 3, 0) & 0xffff) + " at offset " +
                      N(BodyTableTypePos(kL, 3)) + ", where 5 belongs"};
       }},
      {"a negative body count",
       [] {
         Bytes a = TwoTable();
         // 0xffff is -1 as a signed 16-bit count.
         PutU16(a, BodyCountPos(kL, kH), 0xffff);
         return a;
       },
       [](const Bytes& a) {
         // After the negative count the table is taken as having no records: the end tag is looked
         // for where body record 0 begins, and the size formula gives 5 + 33 + 172 = 210 instead
         // of 315.
         return Lines{"body table: record count -1 is negative",
                      "end tag: tag " + N(Body(a, 0, 0) & 0xffff) + " at offset " +
                          N(EndTagPos(kL, kH, 0)) + ", where 6 belongs",
                      "infoBlockSize: 315, where L + 33 + 43 H + 35 B is " +
                          N(BuiltInfoBlockSize(kL, kH, 0))};
       }},
      {"an infoBlockSize other than L + 33 + 43 H + 35 B",
       [] {
         Bytes a = TwoTable();
         PutU32(a, BlockSizePos(kL), 316);
         return a;
       },
       [](const Bytes&) { return Lines{"infoBlockSize: 316, where L + 33 + 43 H + 35 B is 315"}; }},
      {"a file cut inside its head table", [] { return TwoTable().substr(0, 200); },
       [](const Bytes&) {
         // 200 bytes hold records 0 to 2 whole (32 + 3 * 43 = 161) and only part of record 3, so
         // group 0 is still checked and group 1 is not.
         const Bytes a = TwoTable();
         return Lines{
             "head table: 4 records of 43 bytes from offset 32 run past the end of the "
             "file",
             "icon: offset 315 lies outside the file (200 bytes)",
             "head group 0 image: offset " + N(Head(a, 0, 0)) +
                 " lies outside the file (200 bytes)",
             "head group 0 mask A: offset " + N(Head(a, 0, 1)) +
                 " lies outside the file (200 bytes)",
             "head group 0 mask B: offset " + N(Head(a, 0, 2)) +
                 " lies outside the file (200 bytes)"};
       }},
      // A head group is empty only when its image, mask A and mask B all lie at one offset; the
      // record after an empty group begins a group of its own when either of its masks differs.
      {"an empty head group before one at its offset whose mask A differs",
       [] {
         Bytes a = TwoTable();
         const uint32_t g1 = Head(a, 3, 0);
         // Record 2 becomes an empty group between the others, which makes record 3 group 2 rather
         // than group 1.
         for (int k = 0; k < 3; ++k) PutU32(a, HeadFieldPos(kL, 2, k), g1);
         // Mask B now equals record 2's, so mask A alone tells the two groups apart; it also puts
         // mask B before mask A, which gives the expected line.
         PutU32(a, HeadFieldPos(kL, 3, 2), g1);
         return a;
       },
       [](const Bytes& a) {
         return Lines{"head group 2 mask A: range " + N(Head(a, 3, 1)) + ".." + N(Head(a, 3, 2)) +
                      " has negative size, head group 2 mask B beginning before it: the bitmaps "
                      "are out of order"};
       }},
      {"a head record whose image and mask B share an offset, but not mask A",
       [] {
         Bytes a = TwoTable();
         // Record 2 takes group 1's image and mask A offsets, so its image is not empty and record
         // 3 joins it. As the first record it sets the group's values, and its 20 x 15 is held
         // against the 21 x 17 image.
         PutU32(a, HeadFieldPos(kL, 2, 0), Head(a, 3, 0));
         PutU32(a, HeadFieldPos(kL, 2, 1), Head(a, 3, 1));
         PutU32(a, HeadFieldPos(kL, 2, 2), Head(a, 3, 0));
         return a;
       },
       [](const Bytes& a) {
         return Lines{
             "head record 3: maskBOffset " + N(Head(a, 3, 2)) +
                 " differs from record 2 of its group (" + N(Head(a, 2, 2)) + ")",
             "head record 3: xSize 10 differs from record 2 of its group (20)",
             "head record 3: ySize 8 differs from record 2 of its group (15)",
             "head group 1 mask A: range " + N(Head(a, 2, 1)) + ".." + N(Head(a, 2, 2)) +
                 " has negative size, head group 1 mask B beginning before it: the bitmaps are "
                 "out of order",
             "head group 1: xSize 20 is not half the image's width 21 (10)",
             "head group 1: ySize 15 is not half the image's height 17 (8)"};
       }},
      {"a file cut where its head table begins",
       [] { return TwoTable().substr(0, static_cast<size_t>(FirstRecordPos(kL))); },
       [](const Bytes&) {
         // At 32 bytes the table's count is readable but no record is, hence no group lines; one
         // byte less is refused altogether, as a later test checks.
         return Lines{
             "head table: 4 records of 43 bytes from offset 32 run past the end of the file",
             "icon: offset 315 lies outside the file (32 bytes)"};
       }},
      {"single-table records that run past infoBlockSize",
       [] {
         Bytes a = MakeAvb(SampleHead()).bytes;
         // The four records end at 5 + 27 + 4 * 35 = 172.
         PutU32(a, BlockSizePos(kL), 150);
         return a;
       },
       [](const Bytes&) {
         return Lines{"table: its 4 records end at offset 172, past infoBlockSize 150"};
       }},
      {"a negative single-table count",
       [] {
         Bytes a = MakeAvb(SampleHead()).bytes;
         PutU16(a, CountPos(kL), 0xfffe);
         return a;
       },
       [](const Bytes&) { return Lines{"table: record count -2 is negative"}; }},
      {"a single-table count of 0, which river refuses to split",
       [] {
         Bytes a = MakeAvb(SampleHead()).bytes;
         PutU16(a, CountPos(kL), 0);
         return a;
       },
       [](const Bytes&) {
         return Lines{"table: it holds no emotion records, and a split needs at least one"};
       }},
      {"a single-table mask before its image",
       [] {
         const Avb avb = MakeAvb(SampleHead());
         Bytes a = avb.bytes;
         // A record's mask offset stands at its byte 8. One less than the group's image offset
         // gives a size of -1.
         PutU32(a, avb.RecordPos(3) + 8, static_cast<uint32_t>(avb.groupStart[1] - 1));
         return a;
       },
       [](const Bytes&) {
         const Avb avb = MakeAvb(SampleHead());
         return Lines{"group 1 image: range " + N(avb.groupStart[1]) + ".." +
                      N(avb.groupStart[1] - 1) +
                      " has negative size, group 1 mask beginning before it: the bitmaps are "
                      "out of order"};
       }},
  };
  for (const Case& c : cases) {
    const Bytes damaged = c.damaged();
    const RunResult run = Inspect(damaged);
    // Must be given the damaged bytes, not a fresh sample, since the lines quote the altered
    // offsets.
    const Lines expected = c.problems(damaged);
    // Compares the whole list in order, so an additional or follow-on problem fails the case as
    // much as a missing one.
    EXPECT_EQ(ProblemLines(run.out), expected) << c.what << "\n" << run.out;
    EXPECT_NE(run.out.find("\nproblems: " + N(static_cast<int64_t>(expected.size())) + "\n"),
              std::string::npos)
        << c.what;
    // Status 1 means an AVB with problems, as against 0 for a sound one and 2 for a file that is
    // no AVB.
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
  }
}

// One byte short of where its first record would begin, a file holds no information block.
TEST(DamagedFiles, AFileCutBeforeItsFirstRecordIsNoAvb) {
  const RunResult run = Inspect(TwoTable().substr(0, static_cast<size_t>(FirstRecordPos(kL) - 1)));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "avbinfo: X.avb: no AVB: 31 bytes are too few to hold an information block\n");
}

// Oddities that neither a split nor a build minds: noted in the summary, no problem.
TEST(DamagedFiles, HeaderOdditiesAndUnusedFieldsAreNoProblem) {
  Bytes a = TwoTable();
  const uint32_t image = Head(a, 0, 0);
  a[image] = 'X';
  // Bytes 2 to 5 of a bitmap hold its own file size; the real length is taken from the offsets, 54
  // + 24 * 36 * 3 = 2646.
  PutU32(a, Body(a, 0, 0) + 2, 7);
  RunResult run = Inspect(a);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("    image: " + N(image) + ".." + N(Head(a, 0, 1)) +
                         ", 3654 bytes, 40 x 30, no BM signature\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(", 2646 bytes, 24 x 36, its header says 7 bytes\n"), std::string::npos)
      << run.out;

  // A stretch of 6 bytes holds the signature and the file size of a bitmap header, one of 5
  // bytes only part of that size.
  for (const bool six : {true, false}) {
    // The lengths are given because the strings contain zero bytes, at the first of which a plain
    // C string would end. 0x63 is the 99 in the expected text.
    const Bytes icon = six ? Bytes("BM\x63\x00\x00\x00", 6) : Bytes("BM\x63\x00\x00", 5);
    const Avb shortIcon = MakeAvb(SampleHead().Icon(icon));
    run = Inspect(shortIcon.bytes);
    EXPECT_NE(run.out.find("icon: " + N(shortIcon.infoBlockSize) + ".." +
                           N(shortIcon.infoBlockSize + (six ? 6 : 5)) +
                           (six ? ", 6 bytes, its header says 99 bytes" : ", 5 bytes") +
                           ", too short for a bitmap header\n"),
              std::string::npos)
        << run.out;
  }

  // Only the first record of a single-table group gives the group's mask.
  const Avb avb = MakeAvb(SampleHead());
  Bytes single = avb.bytes;
  const uint32_t mask = GetU32(single, avb.RecordPos(0) + 8);
  // The same disagreement in a two-table file counts as a problem; here it is only a note, and the
  // status stays 0.
  PutU32(single, avb.RecordPos(2) + 8, mask + 3);
  run = Inspect(single);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\nnote: record 2: maskOffset " + N(mask + 3) +
                         " differs from record 0 of its group (" + N(mask) +
                         "), but only the first record's is used\nproblems: none\n"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace river::test

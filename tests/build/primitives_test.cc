// The build primitives, run in-process on a scratch output file.
#include "build/primitives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "build/process_end.h"
#include "platform/file.h"
#include "support/temp_dir.h"

namespace river {
namespace {

using test::MakeBitmap;
using test::Pattern;
using test::TempDir;

// The scratch file takes the place of an AVB with a name of 5 bytes and two head records. Head
// records then start at 5 + 27 = 32 and body records at 32 + 2 * 43 + 4 = 122. The state holds
// plain pointers to the report and the stream, which the fixture owns.
class PrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output = OpenWrite(dir / "out");
    ASSERT_TRUE(output);
    state.report = &report;
    state.outputFile = output.get();
    state.nameLength = 5;
    state.headRecordCount = 2;
    // Zeros that reach past both tables, so a patch overwrites bytes already there and the file
    // keeps its size.
    std::fwrite(std::string(200, '\0').data(), 1, 200, output.get());
  }
  std::string Output() {
    // The file is read back by name, apart from the stream, so bytes still in the stream's buffer
    // would be missing without the flush.
    std::fflush(output.get());
    return dir.Read("out");
  }
  TempDir dir;
  File output;
  Reporter report;  // the lines kept in memory
  BuildState state;
};

// Offsets are stored low byte first. Field 1 of head record 0 is at 32 + 4 = 36; body records are
// 35 bytes apart, so field 2 of body record 1 is at 122 + 35 + 8 = 165.
TEST_F(PrimitivesTest, PatchOffsetWritesTheFieldOfEachTable) {
  PatchOffset(state, kHeadTable, 1, 0, 0x04030201u);
  PatchOffset(state, kBodyTable, 2, 1, 0x0d0c0b0au);
  const std::string out = Output();
  EXPECT_EQ(out.substr(36, 4), "\x01\x02\x03\x04");
  EXPECT_EQ(out.substr(165, 4), "\x0a\x0b\x0c\x0d");
  EXPECT_EQ(out.size(), 200u);
}

TEST_F(PrimitivesTest, AppendFileCopiesEveryByteAtTheEnd) {
  // Sizes on and just past a multiple of 4096, and an empty file. The output keeps growing from
  // round to round: 200, 201, 4297, 8394 and 16586 bytes.
  for (size_t size : {0u, 1u, 4096u, 4097u, 8192u}) {
    const std::string before = Output();
    dir.Write("side", Pattern(size, static_cast<unsigned>(size)));
    SeekTo(output.get(), 0);  // the append must find the end itself
    AppendFile(state, dir / "side");
    EXPECT_EQ(Output(), before + Pattern(size, static_cast<unsigned>(size))) << size;
    EXPECT_EQ(Tell(output.get()), static_cast<int64_t>(before.size() + size));
  }
}

TEST_F(PrimitivesTest, AppendFileEndsTheRunOnAMissingFile) {
  EXPECT_THROW(AppendFile(state, dir / "HDGRP_00.BMP"), ProcessEnd);
  EXPECT_EQ(report.text(), "Error : File " + (dir / "HDGRP_00.BMP") + " can't open.\n");
}

// What is appended is the file as it was opened: one renamed over it meanwhile changes nothing,
// and one cut shorter meanwhile ends the run instead of passing for a shorter bitmap.
TEST_F(PrimitivesTest, AppendFileCopiesTheFileAsOpened) {
  const std::string bitmap = Pattern(300000, 3);
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut);
#ifdef _WIN32
    // Windows renames nothing over a file that is open: there it cannot change under the build.
    if (!cut) continue;
#endif
    const std::string before = Output();
    dir.Write("HDGRP_00.BMP", bitmap);
    const SideFile opened = OpenSideFile(state, dir / "HDGRP_00.BMP");
    if (cut) {
      ASSERT_EQ(truncate((dir / "HDGRP_00.BMP").c_str(), 27702), 0);
      EXPECT_THROW(AppendFile(state, opened, dir / "HDGRP_00.BMP"), ProcessEnd);
      EXPECT_EQ(report.text(), "Error : " + (dir / "HDGRP_00.BMP") +
                                   " changed while it was read.\nError : File " +
                                   (dir / "HDGRP_00.BMP") + " can't read.\n");
    } else {
      dir.Write("other", Pattern(1000, 9));
      ASSERT_EQ(std::rename((dir / "other").c_str(), (dir / "HDGRP_00.BMP").c_str()), 0);
      AppendFile(state, opened, dir / "HDGRP_00.BMP");
      EXPECT_EQ(Output(), before + bitmap);
    }
  }
}

// Writes to /dev/full fail for lack of space. The append itself has to notice, rather than leave
// the error in the stream's buffer until the file is closed.
TEST_F(PrimitivesTest, AppendFileEndsTheRunOnAFullDevice) {
  File full = OpenWrite("/dev/full");
  if (!full) GTEST_SKIP() << "no /dev/full";
  state.outputFile = full.get();
  dir.Write("side", Pattern(10000, 1));
  EXPECT_THROW(AppendFile(state, dir / "side"), ProcessEnd);
  EXPECT_EQ(report.text(), "Error : Can't write file.\n");
}

// The output's end is where the next bitmap's offset points: it is read after the patches, and
// an output that cannot seek (here a pipe) ends the run rather than giving a wrong offset.
TEST_F(PrimitivesTest, OutputEndIsTheSizeOrEndsTheRun) {
  PatchOffset(state, kHeadTable, 0, 0, 0x44332211u);
  EXPECT_EQ(OutputEnd(state), 200u);
  dir.Write("side", Pattern(1000, 3));
  AppendFile(state, dir / "side");
  PatchOffset(state, kHeadTable, 0, 1, 0x88776655u);
  EXPECT_EQ(OutputEnd(state), 1200u);
#if !defined(_WIN32)
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* pipeOut = fdopen(ends[1], "wb");
  ASSERT_NE(pipeOut, nullptr);
  state.outputFile = pipeOut;
  EXPECT_THROW(OutputEnd(state), ProcessEnd);
  EXPECT_EQ(report.text(), "seek error.\n");
  std::fclose(pipeOut);
  close(ends[0]);
#endif
}

TEST_F(PrimitivesTest, LargeAppendsKeepPatchesAndThePosition) {
  // The kernel copy must see the patched bytes still buffered, and leave the stream at the end
  // for the next patch and append.
  const std::string big = Pattern(1024 * 1024 + 7, 2);
  dir.Write("big", big);
  dir.Write("small", "tail");
  // Field 0 of record 0 is at 32, and that of record 1 at 32 + 43 = 75. The tail must land at 200
  // + 1048583, not behind the second patch.
  PatchOffset(state, kHeadTable, 0, 0, 0x44332211u);
  AppendFile(state, dir / "big");
  EXPECT_EQ(Tell(output.get()), static_cast<int64_t>(200 + big.size()));
  PatchOffset(state, kHeadTable, 0, 1, 0x88776655u);
  AppendFile(state, dir / "small");
  std::string expected = std::string(200, '\0') + big + "tail";
  expected.replace(32, 4, "\x11\x22\x33\x44");
  expected.replace(32 + 43, 4, "\x55\x66\x77\x88");
  EXPECT_EQ(Output(), expected);
}

// The same failure with a file of 1 MiB, so that a large copy reports it with the same line as a
// small one.
TEST_F(PrimitivesTest, LargeAppendEndsTheRunOnAFullDevice) {
  File full = OpenWrite("/dev/full");
  if (!full) GTEST_SKIP() << "no /dev/full";
  state.outputFile = full.get();
  dir.Write("side", Pattern(1024 * 1024, 1));
  EXPECT_THROW(AppendFile(state, dir / "side"), ProcessEnd);
  EXPECT_EQ(report.text(), "Error : Can't write file.\n");
}

TEST_F(PrimitivesTest, GetXYsizeReadsTheLow16BitsOfWidthAndHeight) {
  dir.Write("a.bmp", MakeBitmap(65536 + 100, -1, 40, 'x'));
  int16_t width = 0;
  int16_t height = 0;
  const SideFile bitmap = OpenSideFile(state, dir / "a.bmp");
  EXPECT_EQ(GetXYsize(bitmap, &width, &height), 0);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, -1);
}

TEST_F(PrimitivesTest, GetXYsizeFailsOnAShortFile) {
  int16_t width = 7;
  int16_t height = 7;
  dir.Write("short.bmp", MakeBitmap(10, 10, 26, 'x').substr(0, 25));
  const SideFile bitmap = OpenSideFile(state, dir / "short.bmp");
  EXPECT_EQ(GetXYsize(bitmap, &width, &height), -1);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 7);
}

TEST(GetImageOffset, ReadsTheStoredRecord) {
  BuildState state;
  test::Bytes header = test::MakeHeader("NAME", {0x11223344u, 7});
  std::copy(header.begin(), header.end(), state.bodyHeader);
  EXPECT_EQ(GetImageOffset(state, kBodyTable, 1, 4 + 27), 7u);
  EXPECT_EQ(GetImageOffset(state, static_cast<Table>(3), 0, 4 + 27), 0x11223344u);
  EXPECT_EQ(GetImageOffset(state, kHeadTable, 0, 4 + 27), 0u);
}

}  // namespace
}  // namespace river

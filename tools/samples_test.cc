// The sample avatars: the generator writes exactly the committed files, river splits each one
// into well-formed bitmaps, easy mode turns them into one two-table AVB whose offsets land on
// those bitmaps, and the demo script does the same twice in a row.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/avb_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace river::test {
namespace {

const std::string kExamples = RIVER_EXAMPLES_DIR;

struct CommandResult {
  std::string out;
  int status = -1;
};

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The offset of the first byte in which two files differ, for a readable failure.
std::string FirstDifference(const Bytes& a, const Bytes& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ", first difference at byte " + std::to_string(i);
}

struct BmpShape {
  int width;
  int height;
  int bitsPerPixel;
  bool operator==(const BmpShape& o) const {
    return width == o.width && height == o.height && bitsPerPixel == o.bitsPerPixel;
  }
};

std::ostream& operator<<(std::ostream& os, const BmpShape& s) {
  return os << s.width << "x" << s.height << "x" << s.bitsPerPixel;
}

// Reads the headers of the Windows bitmap at `pos` and checks that they describe exactly the
// `size` bytes there: signature, file size, pixel offset and uncompressed rows.
::testing::AssertionResult WellFormedBmp(const Bytes& bytes, int64_t pos, int64_t size,
                                         BmpShape* shape) {
  if (pos < 0 || size < 54 || pos + size > static_cast<int64_t>(bytes.size())) {
    return ::testing::AssertionFailure() << "no room for a bitmap at " << pos;
  }
  if (bytes.compare(static_cast<size_t>(pos), 2, "BM") != 0) {
    return ::testing::AssertionFailure() << "no BM signature at " << pos;
  }
  const int64_t fileSize = GetU32(bytes, pos + 2);
  const int64_t dataOffset = GetU32(bytes, pos + 10);
  const int width = static_cast<int>(GetU32(bytes, pos + 18));
  const int height = static_cast<int>(GetU32(bytes, pos + 22));
  const int bits = GetI16(bytes, pos + 28);
  const int64_t rowBytes = (int64_t{width} * bits + 31) / 32 * 4;
  if (fileSize != size || GetU32(bytes, pos + 14) != 40 || GetU32(bytes, pos + 30) != 0 ||
      dataOffset + rowBytes * height != size) {
    return ::testing::AssertionFailure()
           << "headers at " << pos << " do not describe " << size << " bytes";
  }
  *shape = BmpShape{width, height, bits};
  return ::testing::AssertionSuccess();
}

BmpShape ShapeOfFile(const Bytes& file) {
  BmpShape shape{0, 0, 0};
  EXPECT_TRUE(WellFormedBmp(file, 0, static_cast<int64_t>(file.size()), &shape));
  return shape;
}

TEST(Samples, GeneratorWritesTheCommittedFiles) {
  TempDir dir;
  const CommandResult run = RunCommand(Quote(RIVER_MAKE_SAMPLES) + " " + Quote(dir.path()));
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* name : {"head.avb", "body.avb"}) {
    const Bytes committed = ReadFile(kExamples + "/" + name);
    const Bytes written = dir.Read(name);
    EXPECT_GE(written.size(), 4096u) << name;
    EXPECT_TRUE(committed == written) << name << ": " << FirstDifference(committed, written);
  }
}

struct SplitCase {
  const char* mode;
  const char* base;
  const char* emotionsLine;
  std::map<std::string, BmpShape> bitmaps;  // every bitmap file the split must write
  const char* headerFile;
  size_t groups;
};

const BmpShape kFace{96, 96, 24};
const BmpShape kFaceMask{96, 96, 1};
const BmpShape kFigure{64, 128, 24};
const BmpShape kFigureMask{64, 128, 1};

const SplitCase kSplitCases[] = {
    {"0",
     "head",
     "Emotions : 6\n",
     {{"head.bmp", {32, 32, 24}},
      {"HDGRP_00.BMP", kFace},
      {"HDGRP_01.BMP", kFace},
      {"HDGRP_02.BMP", kFace},
      {"HDGRP_03.BMP", kFace},
      {"HDMSKA00.BMP", kFace},
      {"HDMSKA01.BMP", kFace},
      {"HDMSKA02.BMP", kFace},
      {"HDMSKA03.BMP", kFace},
      {"HDMSKB00.BMP", kFaceMask},
      {"HDMSKB01.BMP", kFaceMask},
      {"HDMSKB02.BMP", kFaceMask},
      {"HDMSKB03.BMP", kFaceMask}},
     "head.hed",
     4},
    {"1",
     "body",
     "Emotions : 4\n",
     {{"BDGRP_00.BMP", kFigure},
      {"BDGRP_01.BMP", kFigure},
      {"BDGRP_02.BMP", kFigure},
      {"BDMSK_00.BMP", kFigureMask},
      {"BDMSK_01.BMP", kFigureMask},
      {"BDMSK_02.BMP", kFigureMask}},
     "BODY.HED",
     3},
};

TEST(Samples, RiverSplitsEachIntoWellFormedBitmaps) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.base);
    TempDir dir;
    const std::string avbName = std::string(c.base) + ".avb";
    const Bytes avb = ReadFile(kExamples + "/" + avbName);
    dir.Write(avbName, avb);
    const RunResult run = RunRiverIn(dir.path(), {c.mode, c.base});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(c.emotionsLine), std::string::npos) << run.out;
    ASSERT_GE(run.out.size(), 11u);
    EXPECT_EQ(run.out.substr(run.out.size() - 11), "Completed.\n") << run.out;

    std::set<std::string> expected = {avbName, c.headerFile};
    for (const auto& entry : c.bitmaps) expected.insert(entry.first);
    std::set<std::string> found;
    for (const auto& entry : dir.Files()) found.insert(entry.first);
    EXPECT_EQ(found, expected);

    std::set<Bytes> pictures;
    for (const auto& [name, shape] : c.bitmaps) {
      if (!dir.Has(name)) continue;
      EXPECT_EQ(ShapeOfFile(dir.Read(name)), shape) << name;
      if (name.find("GRP_") != std::string::npos) pictures.insert(dir.Read(name));
      if (name.rfind("HDMSKA", 0) == 0) {
        EXPECT_EQ(dir.Read(name), dir.Read("HDGRP_" + name.substr(6))) << name;
      }
    }
    // Every image group shows a picture of its own.
    EXPECT_EQ(pictures.size(), c.groups);
    const Bytes header = dir.Read(c.headerFile);
    EXPECT_EQ(header, avb.substr(0, header.size()));
  }
}

// Where the sample AVB of the single-table form keeps each record's picture and mask.
struct Stretch {
  int64_t image;
  int64_t mask;
};

std::vector<Stretch> SingleTableRecords(const Bytes& avb) {
  const int64_t l = static_cast<int64_t>(avb.find('\0', 8)) - 8;
  std::vector<Stretch> records;
  for (int i = 0; i < GetI16(avb, l + 25); ++i) {
    const int64_t pos = l + 27 + 35 * i;
    records.push_back(Stretch{GetU32(avb, pos), GetU32(avb, pos + 8)});
  }
  return records;
}

// The bitmap bytes at `pos` of a file, as long as its own header says.
Bytes BitmapAt(const Bytes& file, int64_t pos) {
  return file.substr(static_cast<size_t>(pos), GetU32(file, pos + 2));
}

TEST(Samples, EasyModeBuildsOneAvbFromBoth) {
  TempDir dir;
  const Bytes head = ReadFile(kExamples + "/head.avb");
  const Bytes body = ReadFile(kExamples + "/body.avb");
  dir.Write("head.avb", head);
  dir.Write("body.avb", body);

  const RunResult run = RunRiverIn(dir.path(), {"5", "head", "body"}, "y");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("File head.AVB has already existed. Over write ?(Y/N)\n"),
            std::string::npos)
      << run.out;
  ASSERT_GE(run.out.size(), 25u);
  EXPECT_EQ(run.out.substr(run.out.size() - 25), "Build avb : 0\nCompleted.\n") << run.out;
  std::set<std::string> left;
  for (const auto& entry : dir.Files()) left.insert(entry.first);
  EXPECT_EQ(left, (std::set<std::string>{"body.avb", "head.avb"}));
  EXPECT_TRUE(dir.Read("body.avb") == body);

  const Bytes built = dir.Read("head.avb");
  const int64_t l = static_cast<int64_t>(built.find('\0', 8)) - 8;
  ASSERT_EQ(built.substr(8, static_cast<size_t>(l)), "River sample");
  ASSERT_EQ(GetI16(built, l + 23), 4);
  const int headCount = GetI16(built, l + 25);
  ASSERT_EQ(headCount, 6);
  const int64_t bodyTable = l + 27 + 43 * headCount;
  ASSERT_EQ(GetI16(built, bodyTable), 5);
  const int bodyCount = GetI16(built, bodyTable + 2);
  ASSERT_EQ(bodyCount, 4);
  const int64_t blockSize = bodyTable + 4 + 35 * bodyCount + 2;
  EXPECT_EQ(GetI16(built, blockSize - 2), 6);
  EXPECT_EQ(GetU32(built, l + 19), blockSize);

  // The image data follows the information block without gaps: the icon, each head group's
  // picture and mask, each body group's picture and mask, and nothing after the last.
  const std::vector<Stretch> headIn = SingleTableRecords(head);
  const std::vector<Stretch> bodyIn = SingleTableRecords(body);
  BmpShape shape{0, 0, 0};
  ASSERT_TRUE(WellFormedBmp(built, blockSize, GetU32(built, blockSize + 2), &shape));
  EXPECT_EQ(shape, (BmpShape{32, 32, 24}));
  int64_t next = blockSize + GetU32(built, blockSize + 2);
  std::set<int64_t> headImages;
  for (int i = 0; i < headCount; ++i) {
    SCOPED_TRACE("head record " + std::to_string(i));
    const int64_t pos = l + 27 + 43 * i;
    const int64_t image = GetU32(built, pos);
    const bool startsGroup =
        i == 0 || headIn[static_cast<size_t>(i)].image != headIn[static_cast<size_t>(i) - 1].image;
    if (startsGroup) {
      EXPECT_EQ(image, next);
      ASSERT_TRUE(WellFormedBmp(built, image, GetU32(built, image + 2), &shape));
      EXPECT_EQ(shape, kFace);
      next = image + GetU32(built, image + 2);
      ASSERT_TRUE(WellFormedBmp(built, next, GetU32(built, next + 2), &shape));
      EXPECT_EQ(shape, kFaceMask);
      next += GetU32(built, next + 2);
      headImages.insert(image);
    } else {
      EXPECT_EQ(image, GetU32(built, pos - 43));
    }
    EXPECT_EQ(BitmapAt(built, image), BitmapAt(head, headIn[static_cast<size_t>(i)].image));
    EXPECT_EQ(GetU32(built, pos + 4), GetU32(built, pos + 8));  // easy mode keeps mask B only
    EXPECT_EQ(GetU32(built, pos + 8), image + GetU32(built, image + 2));
    EXPECT_EQ(BitmapAt(built, GetU32(built, pos + 8)),
              BitmapAt(head, headIn[static_cast<size_t>(i)].mask));
    EXPECT_EQ(GetI16(built, pos + 23), 48);
    EXPECT_EQ(GetI16(built, pos + 25), 48);
    EXPECT_EQ(built[static_cast<size_t>(pos + 12)], static_cast<char>(i));  // the emotion number
  }
  EXPECT_EQ(headImages.size(), 4u);
  for (int i = 0; i < bodyCount; ++i) {
    SCOPED_TRACE("body record " + std::to_string(i));
    const int64_t pos = bodyTable + 4 + 35 * i;
    const int64_t image = GetU32(built, pos);
    const int64_t mask = GetU32(built, pos + 8);
    if (i == 0 ||
        bodyIn[static_cast<size_t>(i)].image != bodyIn[static_cast<size_t>(i) - 1].image) {
      EXPECT_EQ(image, next);
      next = mask + GetU32(built, mask + 2);
    }
    ASSERT_TRUE(WellFormedBmp(built, image, GetU32(built, image + 2), &shape));
    EXPECT_EQ(shape, kFigure);
    EXPECT_EQ(mask, image + GetU32(built, image + 2));
    ASSERT_TRUE(WellFormedBmp(built, mask, GetU32(built, mask + 2), &shape));
    EXPECT_EQ(shape, kFigureMask);
    EXPECT_EQ(BitmapAt(built, image), BitmapAt(body, bodyIn[static_cast<size_t>(i)].image));
    EXPECT_EQ(BitmapAt(built, mask), BitmapAt(body, bodyIn[static_cast<size_t>(i)].mask));
    EXPECT_EQ(built[static_cast<size_t>(pos + 12)], static_cast<char>(i));
  }
  EXPECT_EQ(next, static_cast<int64_t>(built.size()));
}

// The demo builds nothing here: it is handed the binaries under test and a scratch folder, and
// must leave a converted AVB, found sound, its preview page and the side files of its round
// trip, with the same AVB built from them, there on each of two runs, and end by naming the two
// programs. Having built nothing, it gives no install command.
TEST(Samples, DemoScriptConvertsTheSamplesAgainAndAgain) {
  TempDir dir;
  const std::string scratch = dir / "demo";
  const std::string command = "cd " + Quote(dir.path()) + " && RIVER=" + Quote(RiverBinary()) +
                              " AVBINFO=" + Quote(RIVER_AVBINFO) +
                              " RIVER_DEMO_DIR=" + Quote(scratch) + " bash " +
                              Quote(RIVER_DEMO_SCRIPT);
  const std::string lastLine =
      "\nThe programs are " + RiverBinary() + " and " + std::string(RIVER_AVBINFO) + ".\n";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("run " + std::to_string(round));
    if (round == 1) dir.MakeDir("demo");
    dir.Write("demo/leftover.txt", "from an earlier run");
    const CommandResult run = RunCommand(command);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Build avb : 0\nCompleted.\n"), std::string::npos) << run.out;
    const size_t said = run.out.find("The converted avatar is ");
    ASSERT_NE(said, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("demo/head.avb (", said), std::string::npos) << run.out;
    ASSERT_GE(run.out.size(), lastLine.size()) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - lastLine.size()), lastLine);
    EXPECT_EQ(run.out.find("cmake --install"), std::string::npos) << run.out;
    std::set<std::string> left;
    size_t sideFiles = 0;
    for (const auto& entry : dir.Files()) {
      const bool side = entry.first.rfind("demo/edit/", 0) == 0 && entry.first != "demo/edit/";
      sideFiles += side ? 1 : 0;
      if (!side) left.insert(entry.first);
    }
    EXPECT_NE(run.out.find("problems: none\n"), std::string::npos) << run.out;
    EXPECT_EQ(left, (std::set<std::string>{"demo/", "demo/body.avb", "demo/edit/", "demo/head.avb",
                                           "demo/head.html"}));
    const Bytes built = dir.Read("demo/head.avb");
    // The round trip: the side files of the extraction (21 for the samples' 4 head and 3 body
    // groups) and the AVB built from them, the same bytes as the converted one.
    EXPECT_EQ(sideFiles, 22u);
    EXPECT_TRUE(dir.Read("demo/edit/head.AVB") == built) << "the round trip is not exact";
    EXPECT_NE(run.out.find("\ndemo/edit/head.AVB and demo/head.avb are identical, " +
                           std::to_string(built.size()) + " bytes each.\n"),
              std::string::npos)
        << run.out;
    const size_t l = built.find('\0', 8) - 8;
    EXPECT_EQ(GetI16(built, static_cast<int64_t>(l) + 23), 4);  // the two-table form
  }
}

}  // namespace
}  // namespace river::test

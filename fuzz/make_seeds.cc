// Writes the seed corpora of the fuzz targets into the directory given as the only argument:
// split/ holds valid head and body AVBs, build/ the side files that splitting them leaves,
// packed as build_fuzzer.cc reads them, path/ a few base names, and avbinfo/ the AVBs of both
// forms: the valid ones and what a build makes of them, plain and in easy mode.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "format/side_files.h"
#include "fuzz_support.h"
#include "split/split_avb.h"
#include "support/avb_fixture.h"

namespace {

using river::test::AvbDescription;
using river::test::AvbGroup;
using river::test::MakeBitmap;

struct Pair {
  AvbDescription head;
  AvbDescription body;
};

AvbGroup Group(int width, int height, size_t size, int records) {
  return AvbGroup{MakeBitmap(width, height, size, 'i'), MakeBitmap(width, height, size / 2, 'm'),
                  records};
}

std::vector<Pair> Pairs() {
  std::vector<Pair> pairs(3);
  pairs[0].head.icon = MakeBitmap(16, 16, 40, 'c');
  pairs[0].head.groups = {Group(32, 48, 60, 1)};
  pairs[0].body.groups = {Group(64, 64, 50, 1)};

  pairs[1].head.name = "HEAD WITH SHARED GROUPS";
  pairs[1].head.icon = MakeBitmap(8, 8, 30, 'c');
  pairs[1].head.groups = {Group(-33, 21, 40, 2), Group(100, 7, 30, 1), Group(5, 9, 26, 3)};
  pairs[1].body.name = "B";
  pairs[1].body.groups = {Group(10, 10, 30, 2), Group(11, 11, 30, 1)};

  pairs[2].head.name = "";
  // The information block ends right after the records; the bitmaps fill the first 4096 bytes.
  pairs[2].head.minSize = 0;
  pairs[2].head.icon = MakeBitmap(1, 1, 26, 'c');
  pairs[2].head.groups = {Group(2, 2, 1400, 1), Group(3, 3, 1400, 1)};
  pairs[2].body.minSize = 0;
  pairs[2].body.groups = {Group(4, 4, 2800, 1)};
  return pairs;
}

void Save(const std::string& directory, const std::string& name, const std::string& bytes) {
  mkdir(directory.c_str(), 0777);
  river::fuzz::WriteBytes(directory + "/" + name, bytes);
}

// Splits a head and a body AVB and packs what they leave behind into one build input.
std::string PackBuild(const river::test::Avb& head, const river::test::Avb& body,
                      unsigned char flags) {
  river::fuzz::ScratchDir dir;
  river::fuzz::WriteBytes(dir / "HEAD.avb", head.bytes);
  river::fuzz::WriteBytes(dir / "BODY.avb", body.bytes);
  river::Reporter report;
  if (river::SplitAvb((dir / "HEAD").c_str(), false, false, report) != 0 ||
      river::SplitAvb((dir / "BODY").c_str(), true, false, report) != 0) {
    river::fuzz::Fail("a seed AVB does not split");
  }
  bool found = false;
  const std::string mark = "#RIVER#";
  std::string packed(1, static_cast<char>(flags));
  packed += river::fuzz::ReadBytes(dir / "HEAD.hed", &found) + mark;
  packed += river::fuzz::ReadBytes(dir / "BODY.HED", &found) + mark;
  packed += river::fuzz::ReadBytes(dir / "HEAD.bmp", &found);
  const char* patterns[] = {river::kHeadImagePattern, river::kHeadMaskAPattern,
                            river::kHeadMaskBPattern, river::kBodyImagePattern,
                            river::kBodyMaskPattern};
  for (int g = 0; g < 50; ++g) {
    for (int kind = 0; kind < 5; ++kind) {
      const std::string name = river::NumberedName(patterns[kind], g) + river::kBitmapExtension;
      const std::string bytes = river::fuzz::ReadBytes(dir / name, &found);
      if (found) packed += mark + static_cast<char>(g * 5 + kind) + bytes;
    }
  }
  return packed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <corpus directory>\n");
    return 2;
  }
  const std::string out = argv[1];
  mkdir(out.c_str(), 0777);

  int index = 0;
  for (const Pair& pair : Pairs()) {
    const river::test::Avb head = river::test::MakeAvb(pair.head);
    const river::test::Avb body = river::test::MakeAvb(pair.body);
    const std::string n = std::to_string(index++);
    Save(out + "/split", "head" + n, head.bytes);
    Save(out + "/split", "body" + n, body.bytes);
    Save(out + "/avbinfo", "head" + n, head.bytes);
    Save(out + "/avbinfo", "built" + n, river::test::ExpectedBuild(pair.head, pair.body, false));
    Save(out + "/avbinfo", "easy" + n, river::test::ExpectedBuild(pair.head, pair.body, true));
    for (unsigned char flags = 0; flags < 4; ++flags) {
      Save(out + "/build", "pair" + n + "-" + std::to_string(flags), PackBuild(head, body, flags));
    }
  }
  const char* paths[] = {"HEAD",     "C:\\AV\\HEAD", "a/b\\c/HEAD.X",
                         "  AV\\..", "\x81\\\\HEAD", "D:\xe0/\x9f\\x.y.z",
                         "."};
  for (const char* path : paths) {
    for (char table : {'\0', '\1'}) {
      Save(out + "/path", "path" + std::to_string(index++), std::string(1, table) + path);
    }
  }
  return 0;
}

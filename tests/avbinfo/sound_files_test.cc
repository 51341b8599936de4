// avbinfo on sound files: the single-table samples, the two-table files that river writes from
// them in each of its ways, and the exit statuses and messages of the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "support.h"

namespace river::test {
namespace {

std::string N(int64_t value) {
  return std::to_string(value);
}

std::string Range(int64_t from, int64_t to) {
  return N(from) + ".." + N(to) + ", " + N(to - from) + " bytes";
}

TEST(SoundFiles, SingleTableSampleSummary) {
  TempDir dir;
  const Avb avb = MakeAvb(SampleHead());
  dir.Write("HEAD.avb", avb.bytes);
  const RunResult run = RunAvbinfoIn(dir.path(), {"HEAD.avb"});
  const AvbDescription d = SampleHead();
  const int64_t g0 = avb.groupStart[0];
  const int64_t m0 = g0 + static_cast<int64_t>(d.groups[0].image.size());
  const int64_t g1 = avb.groupStart[1];
  const int64_t m1 = g1 + static_cast<int64_t>(d.groups[1].image.size());
  const int64_t e = static_cast<int64_t>(avb.bytes.size());
  const std::vector<std::string> lines{
      "HEAD.avb: single-table AVB, " + N(e) + " bytes",
      "name: Smile",
      "infoBlockSize: " + N(avb.infoBlockSize),
      "icon: " + Range(avb.infoBlockSize, g0) + ", 16 x 16",
      "table: 4 records, 2 groups",
      "  group 0: records 0-2",
      "    image: " + Range(g0, m0) + ", 40 x 30",
      "    mask: " + Range(m0, g1) + ", 40 x 30",
      "  group 1: record 3",
      "    image: " + Range(g1, m1) + ", 21 x 17",
      "    mask: " + Range(m1, e) + ", 21 x 17",
      "problems: none",
  };
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(SoundFiles, BodySampleWithoutIconIsSound) {
  TempDir dir;
  const Avb avb = MakeAvb(SampleBody());
  dir.Write("BODY.avb", avb.bytes);
  const RunResult run = RunAvbinfoIn(dir.path(), {"BODY.avb"});
  EXPECT_EQ(run.status, 0) << run.out;
  // A body's stretch before its first image is no bitmap: noted, not a problem.
  EXPECT_NE(
      run.out.find("\nicon: " + Range(avb.infoBlockSize, avb.groupStart[0]) + ", no BM signature"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\nproblems: none\n"), std::string::npos);
}

// The bitmaps a converted file must hold, in order: icon, per head group image, mask A (a copy
// of the image, unless easy mode left it out) and mask B, per body group image and mask.
std::vector<Bytes> BuiltBitmaps(bool easy) {
  std::vector<Bytes> bitmaps{SampleHead().icon};
  for (const AvbGroup& g : SampleHead().groups) {
    bitmaps.push_back(g.image);
    if (!easy) bitmaps.push_back(g.image);
    bitmaps.push_back(g.mask);
  }
  for (const AvbGroup& g : SampleBody().groups) {
    bitmaps.push_back(g.image);
    bitmaps.push_back(g.mask);
  }
  return bitmaps;
}

TEST(SoundFiles, EveryFileRiverWritesIsSoundAndItsRangesHoldTheBitmaps) {
  for (const bool easy : {false, true}) {
    SCOPED_TRACE(easy ? "easy mode" : "modes 0, 1 and 2");
    TempDir dir;
    ConvertSamples(dir, easy);
    const Bytes built = dir.Read("HEAD.avb");
    const RunResult run = RunAvbinfoIn(dir.path(), {"HEAD.avb"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "HEAD.avb: two-table AVB, " + N(static_cast<int64_t>(built.size())) + " bytes");
    EXPECT_NE(run.out.find("\nhead table: 4 records, 2 groups\n"
                           "  group 0: records 0-2, xSize x ySize 20 x 15\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n  group 1: record 3, xSize x ySize 10 x 8\n"), std::string::npos);
    EXPECT_NE(run.out.find("\nbody table: 3 records, 2 groups\n"), std::string::npos);
    EXPECT_EQ(run.out.substr(run.out.size() - 15), "problems: none\n");

    // Every stored range printed, in order, is exactly one of the bitmaps river put there.
    const std::regex line(R"((icon|image|mask|mask A|mask B): (\d+)\.\.(\d+), )");
    std::vector<Bytes> found;
    for (std::sregex_iterator m(run.out.begin(), run.out.end(), line), end; m != end; ++m) {
      const size_t from = std::stoul((*m)[2]);
      found.push_back(built.substr(from, std::stoul((*m)[3]) - from));
    }
    EXPECT_EQ(found, BuiltBitmaps(easy));
    const size_t shared = easy ? 2 : 0;
    size_t count = 0;
    for (size_t at = 0;
         (at = run.out.find("mask A: shares mask B's offset", at)) != std::string::npos; ++at) {
      ++count;
    }
    EXPECT_EQ(count, shared) << run.out;
  }
}

// A build keeps 30 records a table: a table of 30 is within it and gets no note, one of 31 is
// noted, in either table.
TEST(SoundFiles, ThirtyRecordsInATableAreWithinABuild) {
  for (const int records : {30, 31}) {
    SCOPED_TRACE(records);
    AvbDescription head = SampleHead();
    head.groups[0].records = records - 1;  // and one record in group 1
    AvbDescription body = SampleBody();
    body.groups[0].records = records - 1;
    TempDir dir;
    dir.Write("X.avb", ExpectedBuild(head, body, true));
    const RunResult run = RunAvbinfoIn(dir.path(), {"X.avb"});
    EXPECT_EQ(run.err, "");
    std::string notes;
    for (const char* table : {"head", "body"}) {
      if (records > 30) {
        notes += std::string("note: ") + table + " table: 31 records, more than the 30 that a " +
                 "build keeps\n";
      }
    }
    std::string found;
    for (size_t at = run.out.find("\nnote: "); at != std::string::npos;
         at = run.out.find("\nnote: ", at + 1)) {
      found += run.out.substr(at + 1, run.out.find('\n', at + 1) - at);
    }
    EXPECT_EQ(found, notes) << run.out;
  }
}

// A build halves the low 16 bits of the width and height taken as signed, rounding toward zero;
// avbinfo must check xSize and ySize the same way.
TEST(SoundFiles, HalfSizesOfOddAndOversizedDimensionsAreSound) {
  TempDir dir;
  const AvbDescription head = AvbDescription().Name("Odd").Group(
      MakeBitmap(-21, 65536 + 34, 300, 'h'), MakeBitmap(8, 8, 100, 'm'), 2);
  dir.Write("ODD.avb", ExpectedBuild(head, AvbDescription().Name("B"), true));
  const RunResult run = RunAvbinfoIn(dir.path(), {"ODD.avb"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("  group 0: records 0-1, xSize x ySize -10 x 17\n"
                         "    image: "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(", 300 bytes, -21 x 65570\n"), std::string::npos) << run.out;
}

TEST(SoundFiles, CommandLineStatusesAndMessages) {
  TempDir dir;
  dir.Write("good.avb", MakeAvb(SampleHead()).bytes);
  Bytes bad = MakeAvb(SampleHead()).bytes;
  PutU16(bad, 5 + 25, 0xffff);  // a negative record count
  dir.Write("bad.avb", bad);
  dir.Write("tiny", "AB\x81");
  Bytes seven = MakeAvb(SampleHead()).bytes;
  seven[5 + 23] = 7;
  dir.Write("seven.avb", seven);
  dir.Write("noname.avb", Bytes(5000, 'n'));
  dir.MakeDir("adir");
  // Neither may hold the run: a FIFO without a writer, a device without an end.
  mkfifo((dir / "fifo.avb").c_str(), 0644);
  symlink("/dev/zero", (dir / "zero.avb").c_str());

  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // the whole error output, or its first line when it ends in "..."
  } cases[] = {
      {{"good.avb"}, 0, ""},
      {{"good.avb", "bad.avb"}, 1, ""},
      {{"tiny"}, 2, "avbinfo: tiny: no AVB: 3 bytes are too few to hold an information block\n"},
      {{"gone.avb"}, 2, "avbinfo: gone.avb: cannot open: No such file or directory\n"},
      {{"adir"}, 2, "avbinfo: adir: cannot open: not a regular file\n"},
      {{"fifo.avb"}, 2, "avbinfo: fifo.avb: cannot open: not a regular file\n"},
      {{"zero.avb"}, 2, "avbinfo: zero.avb: cannot open: not a regular file\n"},
      {{"seven.avb"}, 2, "avbinfo: seven.avb: no AVB: table type 7, where 9 or 4 belongs\n"},
      {{"noname.avb"},
       2,
       "avbinfo: noname.avb: no AVB: the name string does not end within the first 4096 "
       "bytes\n"},
      {{"bad.avb", "tiny", "good.avb"},
       2,
       "avbinfo: tiny: no AVB: 3 bytes are too few to hold an information block\n"},
      {{}, 2, "Usage: avbinfo FILE...\n..."},
      {{"-x", "good.avb"}, 2, "avbinfo: unknown option -x\n..."},
      {{"--html", "p.html", "good.avb", "bad.avb"},
       2,
       "avbinfo: --html takes exactly one FILE\n..."},
      {{"--html"}, 2, "avbinfo: --html needs the path of the page\n..."},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const std::string& arg : c.args) args += " " + arg;
    const RunResult run = RunAvbinfoIn(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status) << args;
    if (c.err.size() > 3 && c.err.substr(c.err.size() - 3) == "...") {
      const std::string first = c.err.substr(0, c.err.size() - 3);
      EXPECT_EQ(run.err.substr(0, first.size()), first) << args;
      EXPECT_NE(run.err.find("Usage: avbinfo FILE...\n"), std::string::npos) << args;
      EXPECT_EQ(run.out, "") << args;
    } else {
      EXPECT_EQ(run.err, c.err) << args;
    }
  }

  // Every readable file is still reported when another is not.
  const RunResult mixed = RunAvbinfoIn(dir.path(), {"bad.avb", "tiny", "good.avb"});
  EXPECT_EQ(mixed.out.find("bad.avb: single-table AVB"), 0u) << mixed.out;
  EXPECT_NE(mixed.out.find("\nproblems: 1\n  table: record count -1 is negative\n\n"
                           "good.avb: single-table AVB"),
            std::string::npos)
      << mixed.out;

  // Each file that is no regular file is let go: with few descriptors to spare, many FIFOs
  // before a good file leave it one to be read by.
  ChildOptions limited = AvbinfoIn(dir.path(), {});
  std::vector<std::string> many{"sh", "-c", "ulimit -n 16 && exec \"$0\" \"$@\"",
                                limited.command.front()};
  std::string refusals;
  for (int i = 0; i < 40; ++i) {
    many.push_back("fifo.avb");
    refusals += "avbinfo: fifo.avb: cannot open: not a regular file\n";
  }
  many.push_back("good.avb");
  limited.command = many;
  ChildProcess child(limited);
  child.CloseInput();
  const RunResult fifos = child.Wait(kHangMs);
  EXPECT_EQ(fifos.status, 2);
  EXPECT_EQ(fifos.err, refusals);
  EXPECT_EQ(fifos.out.find("\ngood.avb: single-table AVB, "), 0u) << fifos.out;

  // A lone "-" is no option but a file of that name.
  dir.Write("-", MakeAvb(SampleHead()).bytes);
  const RunResult dash = RunAvbinfoIn(dir.path(), {"-"});
  EXPECT_EQ(dash.status, 0) << dash.err;
  EXPECT_EQ(dash.out.find("-: single-table AVB, "), 0u) << dash.out;
  EXPECT_EQ(dash.err, "");

  const RunResult help = RunAvbinfoIn(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.find("Usage: avbinfo FILE...\n       avbinfo --html OUT.html FILE\n"), 0u);
  EXPECT_EQ(help.err, "");
}

}  // namespace
}  // namespace river::test

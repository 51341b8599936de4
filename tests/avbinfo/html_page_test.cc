// The preview page: self-contained, every stored bitmap embedded byte for byte in file order,
// captions with records and sizes, problems listed, and text from the file escaped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "format/layout.h"
#include "support.h"

namespace river::test {
namespace {

std::vector<Bytes> EmbeddedBitmaps(const std::string& page) {
  std::vector<Bytes> bitmaps;
  const std::string prefix = "src=\"data:image/bmp;base64,";
  for (size_t at = page.find(prefix); at != std::string::npos; at = page.find(prefix, at)) {
    at += prefix.size();
    const size_t end = page.find('"', at);
    bitmaps.push_back(DecodeBase64(page.substr(at, end - at)));
  }
  return bitmaps;
}

// Where the page's elements do not nest: an element closed that is not the latest one open, or
// one left open at the end; empty when every element from <html> on is closed in order.
std::string UnbalancedTags(const std::string& page) {
  std::vector<std::string> open;
  for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
    if (page.compare(at, 2, "<!") == 0) continue;
    const bool closing = page[at + 1] == '/';
    const size_t from = at + (closing ? 2 : 1);
    const std::string tag = page.substr(from, page.find_first_of(" >", from) - from);
    if (closing) {
      if (open.empty() || open.back() != tag)
        return "</" + tag + "> at offset " + std::to_string(at);
      open.pop_back();
    } else if (tag != "meta" && tag != "img") {
      open.push_back(tag);
      if (tag == "style") at = page.find("</style>", at) - 1;
    }
  }
  std::string left;
  for (const std::string& tag : open) left += "<" + tag + "> left open ";
  return left;
}

TEST(HtmlPage, EmbedsEveryStoredBitmapOfAConvertedFile) {
  TempDir dir;
  ConvertSamples(dir, true);
  const RunResult run = RunAvbinfoIn(dir.path(), {"--html", "preview.html", "HEAD.avb"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, RunAvbinfoIn(dir.path(), {"HEAD.avb"}).out);  // the same summary
  const std::string page = dir.Read("preview.html");

  std::vector<Bytes> expected{SampleHead().icon};
  for (const AvbGroup& g : SampleHead().groups) expected.insert(expected.end(), {g.image, g.mask});
  for (const AvbGroup& g : SampleBody().groups) expected.insert(expected.end(), {g.image, g.mask});
  EXPECT_EQ(EmbeddedBitmaps(page), expected);

  for (const char* outside : {"http:", "https:", "<script", "<link", "url(", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  for (const char* text :
       {"<h1>Smile</h1>", "<h2>head table: 4 records, 2 groups</h2>",
        "<h3>head group 0: records 0-2, xSize x ySize 20 x 15</h3>",
        "<h3>body group 1: record 2</h3>", "width=\"40\" height=\"30\"",
        "<figcaption>mask A: shares mask B&#39;s offset", ", 3654 bytes, 40 x 30</figcaption>",
        "<h2>problems: 0</h2>\n<p>none</p>"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(UnbalancedTags(page), "");
  EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
}

// The width and height that each picture's tag gives, in the page's order ("" for none).
std::vector<std::string> PictureSizes(const std::string& page) {
  std::vector<std::string> sizes;
  for (size_t at = page.find("<img "); at != std::string::npos; at = page.find("<img ", at + 1)) {
    const std::string tag = page.substr(at, page.find(" src=", at) - at);
    const size_t width = tag.find(" width=");
    sizes.push_back(width == std::string::npos ? "" : tag.substr(width + 1));
  }
  return sizes;
}

// A picture gets its width and height where a browser draws it so, from 1 to 4096 pixels either
// way (a negative height drawn upright); every bitmap is embedded byte for byte, also one whose
// last piece of 3072 bytes ends one byte into a group of three.
TEST(HtmlPage, PictureSizesAtTheirLimitsAndBitmapsOfEveryLength) {
  const Bytes mask = MakeBitmap(8, 8, 40, 'm');
  const AvbDescription d = AvbDescription()
                               .Icon(MakeBitmap(16, 16, 3072 + 7, 'c'))
                               .Group(MakeBitmap(1, 4096, 60, 'a'), mask)
                               .Group(MakeBitmap(0, 8, 61, 'b'), mask)
                               .Group(MakeBitmap(1, -4096, 62, 'c'), mask)
                               .Group(MakeBitmap(4097, 1, 63, 'd'), mask)
                               .Group(MakeBitmap(1, 4097, 64, 'e'), mask);
  TempDir dir;
  dir.Write("X.avb", MakeAvb(d).bytes);
  const RunResult run = RunAvbinfoIn(dir.path(), {"--html", "x.html", "X.avb"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = dir.Read("x.html");
  const std::string eight = "width=\"8\" height=\"8\"";
  EXPECT_EQ(PictureSizes(page),
            (std::vector<std::string>{"width=\"16\" height=\"16\"", "width=\"1\" height=\"4096\"",
                                      eight, "", eight, "width=\"1\" height=\"4096\"", eight, "",
                                      eight, "", eight}));
  std::vector<Bytes> expected{d.icon};
  for (const AvbGroup& g : d.groups) expected.insert(expected.end(), {g.image, g.mask});
  EXPECT_TRUE(EmbeddedBitmaps(page) == expected);
  // The last character before padding carries no bits beyond the data: none read past it.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string prefix = "src=\"data:image/bmp;base64,";
  for (size_t at = page.find(prefix); at != std::string::npos; at = page.find(prefix, at + 1)) {
    const size_t end = page.find('"', at + prefix.size());
    const size_t pad = page[end - 2] == '=' ? 2 : page[end - 1] == '=' ? 1 : 0;
    if (pad == 0) continue;
    const size_t last = alphabet.find(page[end - 1 - pad]);
    EXPECT_EQ(last & (pad == 2 ? 15u : 3u), 0u) << page.substr(end - 8, 8);
  }
}

TEST(HtmlPage, ListsProblemsAndEscapesTextFromTheFile) {
  TempDir dir;
  Avb avb = MakeAvb(SampleHead().Name("<i>&\"'\x01"));
  const int64_t l = avb.nameLength;
  PutU16(avb.bytes, CountPos(l), 0xffff);
  dir.Write("a&b.avb", avb.bytes);
  const RunResult run = RunAvbinfoIn(dir.path(), {"a&b.avb", "--html", "p.html"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("\nname: <i>&\"'\\x01\n"), std::string::npos) << run.out;
  const std::string page = dir.Read("p.html");
  EXPECT_NE(page.find("<title>&lt;i&gt;&amp;&quot;&#39;\\x01 - avbinfo</title>"),
            std::string::npos);
  EXPECT_NE(page.find("<h1>&lt;i&gt;&amp;&quot;&#39;\\x01</h1>"), std::string::npos);
  EXPECT_NE(page.find("<p>a&amp;b.avb: single-table AVB"), std::string::npos);
  EXPECT_NE(page.find("<h2>problems: 1</h2>\n<ul class=\"problems\">\n"
                      "<li>table: record count -1 is negative</li>\n</ul>"),
            std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_EQ(UnbalancedTags(page), "");
  // No records: the icon stretch runs to the end of the file and is shown whole.
  EXPECT_EQ(EmbeddedBitmaps(page), std::vector<Bytes>{avb.bytes.substr(avb.infoBlockSize)});
}

// A path of any length shows whole on the page, as in the text report: here one of 600 bytes
// and more, in three folders of 200 characters.
TEST(HtmlPage, ALongPathShowsWhole) {
  TempDir dir;
  std::string path;
  for (char c : {'a', 'b', 'c'}) {
    path += std::string(200, c);
    dir.MakeDir(path);
    path += "/";
  }
  path += "head&face.avb";
  ASSERT_GT(path.size(), 600u);
  const Avb avb = MakeAvb(SampleHead());
  dir.Write(path, avb.bytes);
  const RunResult run = RunAvbinfoIn(dir.path(), {"--html", "p.html", path});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string line =
      path + ": single-table AVB, " + std::to_string(avb.bytes.size()) + " bytes";
  EXPECT_EQ(run.out.rfind(line + "\n", 0), 0u) << run.out;
  std::string escaped = line;
  escaped.replace(escaped.find('&'), 1, "&amp;");
  EXPECT_NE(dir.Read("p.html").find("<p>" + escaped + ", infoBlockSize " +
                                    std::to_string(avb.infoBlockSize) + "</p>\n"),
            std::string::npos);
}

// An AVB of 2 GiB or more, which no build writes, gets no page: its bitmaps would make one
// larger still. The file is sparse; the page's own size is limited so that a page which is
// written anyway fails soon.
TEST(HtmlPage, AnAvbOf2GiBGetsNoPage) {
  TempDir dir;
  ConvertSamples(dir, true);
  ASSERT_EQ(truncate((dir / "HEAD.avb").c_str(), off_t{1} << 31), 0);
  const RunResult run =
      RunAvbinfoIn(dir.path(), {"--html", "p.html", "HEAD.avb"}, int64_t{64} << 20);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out.rfind("HEAD.avb: two-table AVB, 2147483648 bytes\n", 0), 0u) << run.out;
  EXPECT_EQ(run.err,
            "avbinfo: HEAD.avb: no page written: the file is 2 GiB or larger; a build stops "
            "below 2 GiB\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BODY.avb", "HEAD.avb"}));
}

// Bytes from 0x20 to 0x7E stand for themselves in a name; any other is shown as \xNN.
TEST(HtmlPage, ANameShowsPrintableBytesAsThemselves) {
  TempDir dir;
  dir.Write("X.avb", MakeAvb(SampleHead().Name("a\x1F b~\x7F\x80")).bytes);
  const RunResult run = RunAvbinfoIn(dir.path(), {"X.avb", "--html", "p.html"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("\nname: a\\x1F b~\\x7F\\x80\n"), std::string::npos) << run.out;
  EXPECT_NE(dir.Read("p.html").find("<h1>a\\x1F b~\\x7F\\x80</h1>"), std::string::npos);
}

// A name that the old editor stored in code page 932 (Shift_JIS) shows decoded in the summary,
// the page's title and its heading; one that is no valid text there keeps its escapes.
TEST(HtmlPage, AShiftJisNameShowsDecoded) {
  const struct {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"\x83\x65\x83\x58\x83\x67\x82\xCC\x8C\xA9\x96\x7B", "テストの見本"},
      {"Face \x8A\xE7 \xB1\xB2", "Face 顔 ｱｲ"},  // ASCII beside it, and half-width katakana
      {"\x83\x65\x83", "\\x83e\\x83"},           // a lead byte without its trail byte
      {"\x83\x1F", "\\x83\\x1F"},                // a trail byte that the code page refuses
      {"\x8A\xE7\x09", "\\x8A\\xE7\\x09"},       // valid, but with a control character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    TempDir dir;
    dir.Write("X.avb", MakeAvb(SampleHead().Name(c.bytes)).bytes);
    const RunResult run = RunAvbinfoIn(dir.path(), {"X.avb", "--html", "p.html"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(std::string("\nname: ") + c.shown + "\n"), std::string::npos) << run.out;
    const std::string page = dir.Read("p.html");
    EXPECT_NE(page.find(std::string("<title>") + c.shown + " - avbinfo</title>"),
              std::string::npos);
    EXPECT_NE(page.find(std::string("<h1>") + c.shown + "</h1>"), std::string::npos);
  }
}

TEST(HtmlPage, APageThatCannotBeWrittenFails) {
  TempDir dir;
  dir.Write("HEAD.avb", MakeAvb(SampleHead()).bytes);
  const RunResult run = RunAvbinfoIn(dir.path(), {"--html", "missing/p.html", "HEAD.avb"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "avbinfo: cannot create missing/p.html: No such file or directory\n");
}

// The page never replaces the AVB it shows, whatever name leads to it: the same name in other
// letters (which this program takes for the same file), a link, another spelling of its path.
TEST(HtmlPage, APagePathThatNamesTheAvbIsRefused) {
  struct Case {
    const char* page;
    std::function<void(const TempDir&)> setUp;
  };
  const Case cases[] = {
      {"HEAD.AVB", [](const TempDir&) {}},
      {"./head.avb", [](const TempDir&) {}},
      {"link.html",
       [](const TempDir& d) { ASSERT_EQ(symlink("head.avb", (d / "link.html").c_str()), 0); }},
      {"hard.html",
       [](const TempDir& d) {
         ASSERT_EQ(link((d / "head.avb").c_str(), (d / "hard.html").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    TempDir dir;
    ConvertSamples(dir, true);
    ASSERT_EQ(std::rename((dir / "HEAD.avb").c_str(), (dir / "head.avb").c_str()), 0);
    c.setUp(dir);
    const auto before = dir.Files();
    const RunResult run = RunAvbinfoIn(dir.path(), {"--html", c.page, "head.avb"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("avbinfo: ") + c.page +
                           " is head.avb itself: the page would replace the AVB\n");
    EXPECT_EQ(dir.Files(), before);
  }
}

// The page is written beside its path and renamed into place: a link in its place is replaced
// by the page, the file it led to is left alone, and no temporary file stays.
TEST(HtmlPage, APageTakesThePlaceOfWhatWasThere) {
  TempDir dir;
  ConvertSamples(dir, true);
  dir.Write("other.txt", "not a page");
  ASSERT_EQ(symlink("other.txt", (dir / "p.html").c_str()), 0);
  const RunResult run = RunAvbinfoIn(dir.path(), {"--html", "p.html", "HEAD.avb"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Read("other.txt"), "not a page");
  const auto files = dir.Files();
  ASSERT_EQ(files.count("p.html"), 1u);
  EXPECT_EQ(files.at("p.html").rfind("<!DOCTYPE html>\n", 0), 0u);  // a file, no more a link
  for (const auto& [name, bytes] : files) EXPECT_NE(name.rfind(".river-", 0), 0u) << name;
}

}  // namespace
}  // namespace river::test

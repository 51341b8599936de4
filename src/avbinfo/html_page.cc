// The preview page: the avatar's name and icon, then per table and group its image and masks as
// pictures with their records and sizes, then the problems. Bitmaps are copied from the AVB into
// the page as base64 in small chunks.
#include "avbinfo/html_page.h"

#include <cstdio>
#include <cstring>

#include "avbinfo/put_in_place.h"
#include "avbinfo/text_report.h"
#include "format/layout.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/system_error.h"
#include "platform/temp_file.h"

namespace river {
namespace {

// The policy blocks every load except data: images and inline styles, so a script, a font or a
// linked stylesheet added to the page would not work until the policy admits it. The head element
// is still open at the end of this text.
const char kPageStart[] =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
    "style-src 'unsafe-inline'\">\n";

// Closes the head and opens the body, so the title has to be written before it and all visible
// content after it.
const char kStyle[] =
    "<style>\n"
    "body { font-family: sans-serif; margin: 16px; background: #fff; color: #222; }\n"
    "h1 { font-size: 20px; margin: 0 0 4px; } h2 { font-size: 16px; margin: 14px 0 4px; }\n"
    "h3 { font-size: 14px; margin: 8px 0 4px; font-weight: normal; }\n"
    ".row { display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-start; }\n"
    "figure { margin: 0; padding: 6px; border: 1px solid #bbb; background: #eee; }\n"
    "figure img { display: block; image-rendering: pixelated; }\n"
    "figcaption { font-size: 12px; margin-top: 4px; }\n"
    ".none { font-size: 12px; color: #777; }\n"
    ".problems li { color: #a00; }\n"
    "</style>\n</head>\n<body>\n";

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The state one page is written with. `avb` owns the reopened AVB, while `out` and `reason` are
// borrowed from WriteHtmlPage and its caller. Once `ok` is false the page is never put in place.
struct Page {
  std::FILE* out;
  File avb;
  std::string* reason;
  bool ok = true;

  void Put(const std::string& text) { std::fputs(text.c_str(), out); }
};

// Appends four characters for every three bytes and pads an incomplete last triple with '='. When
// a bitmap is encoded in pieces, each piece but the last must therefore be a multiple of three
// bytes long, or padding would land in the middle of the data.
void Base64Chunk(const unsigned char* bytes, size_t n, std::string* out) {
  for (size_t i = 0; i < n; i += 3) {
    const uint32_t a = bytes[i];
    const uint32_t b = i + 1 < n ? bytes[i + 1] : 0;
    const uint32_t c = i + 2 < n ? bytes[i + 2] : 0;
    // The two bytes 4D 61 give 4D6100, whose six-bit parts 19, 22 and 4 become "TWE", followed by
    // one '='.
    const uint32_t triple = (a << 16) | (b << 8) | c;
    *out += kBase64[(triple >> 18) & 63];
    *out += kBase64[(triple >> 12) & 63];
    *out += i + 1 < n ? kBase64[(triple >> 6) & 63] : '=';
    *out += i + 2 < n ? kBase64[triple & 63] : '=';
  }
}

// Copies the bitmap's bytes into the page as base64, 3072 bytes at a time.
bool EmbedBitmap(Page& page, const BitmapInfo& bitmap) {
  if (!SeekTo(page.avb.get(), bitmap.start)) return false;
  // 3072 is 1024 triples, so a full chunk encodes to 4096 characters without padding.
  unsigned char chunk[3072];
  std::string text;
  for (int64_t left = bitmap.Size(); left > 0;) {
    const size_t n =
        left < static_cast<int64_t>(sizeof chunk) ? static_cast<size_t>(left) : sizeof chunk;
    // A short read counts as failure, as when the AVB has shrunk since it was inspected.
    if (std::fread(chunk, 1, n, page.avb.get()) != n) return false;
    text.clear();
    Base64Chunk(chunk, n, &text);
    page.Put(text);
    left -= static_cast<int64_t>(n);
  }
  return true;
}

void Figure(Page& page, const BitmapInfo& bitmap, const std::string& what) {
  page.Put("<figure>");
  // A mask A that shares mask B's offset has an empty range and gets the placeholder, as does a
  // bitmap whose range is not valid in the file.
  if (bitmap.inFile && bitmap.Size() > 0) {
    page.Put("<img alt=\"" + HtmlEscape(what) + "\"");
    if (Drawable(bitmap)) {
      // A negative height marks a BMP stored top row first. The sign can be dropped without
      // overflow because Drawable has already limited it to -4096.
      const int32_t height = bitmap.height < 0 ? -bitmap.height : bitmap.height;
      page.Put(Fmt(" width=\"%d\" height=\"%d\"", bitmap.width, height));
    }
    page.Put(" src=\"data:image/bmp;base64,");
    if (!EmbedBitmap(page, bitmap)) {
      *page.reason =
          Fmt("cannot read the bitmap at offset %lld again", static_cast<long long>(bitmap.start));
      // The markup is still completed after a failed read; WriteHtmlPage discards the page on
      // seeing this flag.
      page.ok = false;
    }
    page.Put("\">");
  } else {
    page.Put("<div class=\"none\">no picture</div>");
  }
  page.Put("<figcaption>" + HtmlEscape(bitmap.label + ": " + BitmapSummary(bitmap)) +
           "</figcaption></figure>\n");
}

void Body(Page& page, const AvbReport& r) {
  const std::string name = HtmlEscape(PrintableName(r.name));
  page.Put("<title>" + name + " - avbinfo</title>\n");
  page.Put(kStyle);
  page.Put("<h1>" + name + "</h1>\n");
  page.Put("<p>" + HtmlEscape(FileLine(r)) + "</p>\n");
  page.Put("<h2>icon</h2>\n<div class=\"row\">");
  Figure(page, r.icon, "icon");
  page.Put("</div>\n");
  for (const TableInfo& table : r.tables) {
    page.Put("<h2>" + HtmlEscape(TableTitle(table)) + "</h2>\n");
    // A failed read, the icon's included, stops further groups here, though the current group's
    // remaining figures are still attempted.
    for (size_t g = 0; g < table.groups.size() && page.ok; ++g) {
      const GroupInfo& group = table.groups[g];
      const std::string groupName = GroupName(table, g);
      page.Put("<h3>" + HtmlEscape(groupName + ": " + GroupSummary(group)) + "</h3>\n");
      page.Put("<div class=\"row\">");
      for (const BitmapInfo& bitmap : group.bitmaps) {
        Figure(page, bitmap, groupName + " " + bitmap.label);
      }
      page.Put("</div>\n");
    }
  }
  page.Put(Fmt("<h2>problems: %zu</h2>\n", r.problems.size()));
  if (r.problems.empty()) page.Put("<p>none</p>\n");
  if (!r.problems.empty()) page.Put("<ul class=\"problems\">\n");
  for (const Finding& problem : r.problems) {
    page.Put("<li>" + HtmlEscape(problem.text) + "</li>\n");
  }
  if (!r.problems.empty()) page.Put("</ul>\n");
  for (const Finding& remark : r.remarks) {
    page.Put("<p class=\"none\">note: " + HtmlEscape(remark.text) + "</p>\n");
  }
  page.Put("</body>\n</html>\n");
}

}  // namespace

std::string FileLine(const AvbReport& r) {
  return Fmt("%s: %s, %lld bytes, infoBlockSize %lld", r.path.c_str(), FormName(r.form),
             static_cast<long long>(r.fileSize), static_cast<long long>(r.infoBlockSize));
}

// HasDimensions is asked first, since width and height mean nothing without it. A height of -32
// passes, 0 does not.
bool Drawable(const BitmapInfo& b) {
  return b.HasDimensions() && b.width >= 1 && b.width <= 4096 && b.height != 0 &&
         b.height >= -4096 && b.height <= 4096;
}

// Must be applied exactly once to plain text: a second pass would turn "&lt;" into "&amp;lt;".
// Both quote characters are replaced so that the result also fits attribute values.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool WriteHtmlPage(const std::string& outPath, const AvbReport& report, std::string* reason) {
  // Its bitmaps would make a page larger than the AVB, of a file that no build gives.
  if (report.fileSize >= kOffsetLimit) {
    *reason = report.path + ": no page written: " + kBeyondAnyBuild;
    return false;
  }
  // The AVB is opened before the temporary file is created, so a failure here leaves nothing to
  // undo.
  Page page{nullptr, OpenRead(report.path), reason};
  if (!page.avb) {
    *reason = "cannot open " + report.path + " again";
    return false;
  }
  // Written beside its place and renamed into it, so that a page that cannot be finished
  // leaves whatever was there before.
  ClearSystemError();
  NameClash clash;
  TempFile out(outPath, TempFile::kSynced, &clash);
  if (out.get() == nullptr) {
    // A refused name clash is reported in preference to the system's last error.
    const std::string why = clash.refused() ? ClashReason(clash, "its folder") : FailureCause();
    *reason = "cannot create " + outPath + ": " + why;
    return false;
  }
  page.out = out.get();
  page.Put(kPageStart);
  Body(page, report);
  // Returning before PutInPlace leaves `outPath` untouched; `reason` was already set by Figure.
  if (!page.ok) return false;
  return PutInPlace(out, outPath, reason);
}

}  // namespace river

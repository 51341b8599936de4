// The preview page of an inspected AVB: one self-contained HTML file with every bitmap embedded
// as a data URI, written without holding any bitmap whole.
#pragma once

#include <string>

#include "avbinfo/report.h"

namespace river {

// Text made safe to stand in HTML content and attribute values.
std::string HtmlEscape(const std::string& text);

// The line under the page's heading: path, form, size and infoBlockSize.
std::string FileLine(const AvbReport& report);

// Whether the page gives the bitmap's picture its width and height: only sizes that a browser
// can lay out.
bool Drawable(const BitmapInfo& bitmap);

// Writes the page for `report` (whose bitmaps are read again from report.path) to `outPath`.
// An AVB of 2 GiB or more is refused before anything is written.
bool WriteHtmlPage(const std::string& outPath, const AvbReport& report, std::string* reason);

}  // namespace river

// The page's extraction for Replace: a two-table AVB taken apart by avbinfo's own extraction
// into the side files from which `river 2` builds it again, with the list of its bitmaps' files.
#pragma once

namespace river {

// `extract DIR AVB LIST`: extracts as `avbinfo --extract DIR AVB` does, its lines on standard
// output, and when it succeeds writes to LIST one entry per bitmap side file, in the order of
// the AVB's pictures (the icon, each head group's image, mask A and mask B, each body group's
// image and mask): "START END NAME", the bitmap's range in the AVB and the file's name in DIR,
// each entry ended by a zero byte, as a name may hold any other. Returns avbinfo's exit status.
int RunEditExtract(int argc, const char* const* argv);

}  // namespace river

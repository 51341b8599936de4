// Extraction of a two-table AVB into the side files from which `river 2` builds it again: the
// head and body header files (information blocks of the single-table form), the icon and every
// group's image and masks, each bitmap the exact bytes of its range.
#pragma once

#include <cstdio>
#include <string>

namespace river {

// `avbinfo --extract DIR FILE`: inspects FILE, lists what stands in the way and, when nothing
// does, writes every side file into DIR (made when missing). Each file is written beside its
// place and all are renamed into place only once every one is complete. Returns the exit status.
int RunExtraction(const std::string& directory, const std::string& file, bool force, std::FILE* out,
                  std::FILE* err);

}  // namespace river

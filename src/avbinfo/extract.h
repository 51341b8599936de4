// Extraction of a two-table AVB into the side files from which `river 2` builds it again: the
// head and body header files (information blocks of the single-table form), the icon and every
// group's image and masks, each bitmap the exact bytes of its range.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "avbinfo/report.h"
#include "avbinfo/source.h"

namespace river {

// One side file to write: a header file's bytes, or a range of the AVB.
struct SideFilePlan {
  std::string name;  // the file name inside the target directory
  bool isRange = false;
  std::string bytes;  // a header file's content
  int64_t start = 0;  // a bitmap's range [start, end) of the AVB
  int64_t end = 0;
};

struct ExtractPlan {
  std::string baseName;  // the AVB's name without its ".avb", from which `river 2` forms paths
  std::vector<SideFilePlan> files;
  // What a build cannot make at all: the extraction is refused whatever the options.
  std::vector<std::string> beyondBuild;
  // What the rebuilt file would not carry over: the extraction is refused unless forced.
  std::vector<std::string> notCarried;
  // Two side files whose names differ only in letter case would be one file.
  std::string nameClash;
};

// The base name that `river 2` takes for the AVB at `path`: its last component without an
// extension ".avb" in any letter case.
std::string ExtractBaseName(const std::string& path);

// Plans the extraction of `report`, a two-table AVB without layout problems that `source` holds
// open: the side files and whatever keeps the rebuild from being the same file. False, with a
// one-line reason, when the records cannot be read again.
bool PlanExtraction(AvbSource& source, const AvbReport& report, ExtractPlan* plan,
                    std::string* reason);

// `avbinfo --extract DIR FILE`: inspects FILE, lists what stands in the way and, when nothing
// does, writes every side file into DIR (made when missing). Each file is written beside its
// place and all are renamed into place only once every one is complete. Returns the exit status.
int RunExtraction(const std::string& directory, const std::string& file, bool force, std::FILE* out,
                  std::FILE* err);

}  // namespace river

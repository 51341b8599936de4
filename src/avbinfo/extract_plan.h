// What an extraction of a two-table AVB writes and what stands in its way: the side files from
// which `river 2` builds it again, each a header file's bytes or a bitmap's exact range.
#pragma once

#include <cstdint>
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
  // The base name is that of a group bitmap (HDGRP_05, say), which river 2 refuses as a head's:
  // its icon would be that bitmap, whether or not the AVB has such a group.
  bool iconIsGroupBitmap = false;
};

// The base name that `river 2` takes for the AVB at `path`: its last component without an
// extension ".avb" in any letter case.
std::string ExtractBaseName(const std::string& path);

// Plans the extraction of `report`, a two-table AVB without layout problems that `source` holds
// open: the side files and whatever keeps the rebuild from being the same file. False, with a
// one-line reason, when the records cannot be read again.
bool PlanExtraction(AvbSource& source, const AvbReport& report, ExtractPlan* plan,
                    std::string* reason);

}  // namespace river

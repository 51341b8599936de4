// The build state that BuildAvb shares with the steps and primitives of a build: the reporter,
// the output, both loaded header files, the record and group counts and each record's group.
// Types alone, so there is no build_state.cc.
#pragma once

#include <cstdint>
#include <cstdio>

#include "format/layout.h"
#include "platform/console.h"

namespace river {

enum Table : int16_t { kHeadTable = 0, kBodyTable = 1 };

struct BuildState {
  Reporter* report = nullptr;  // where every line of the build goes, owned by BuildAvb's caller
  std::FILE* outputFile = nullptr;
  int16_t headRecordCount = 0;
  int16_t bodyRecordCount = 0;
  int64_t nameLength = 0;  // L of the name string written; the block size lies at L + 19
  int16_t headGroupCount = 0;
  int16_t bodyGroupCount = 0;
  unsigned char headHeader[kWindowSize] = {};
  unsigned char bodyHeader[kWindowSize] = {};
  int16_t headGroupOf[kMaxBuildRecords] = {};
  int16_t bodyGroupOf[kMaxBuildRecords] = {};
};

}  // namespace river

// The round trip of a two-table AVB through avbinfo's extraction and a build, shared by the fuzz
// targets of the build and of avbinfo.
#pragma once

#include <string>

namespace river::fuzz {

// Extracts the AVB at `avbPath` into `directory` (made by the extraction) and, when that
// succeeds, builds it there again. Returns the extraction's exit status; on 0, `rebuilt` holds
// the built file. A successful extraction that does not build, or that leaves a temporary file,
// is a fault.
int ExtractAndRebuild(const std::string& avbPath, const std::string& directory, bool force,
                      std::string* rebuilt);

}  // namespace river::fuzz

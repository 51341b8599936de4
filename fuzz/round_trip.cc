// Extraction followed by a build, with the build's run-ending failures caught.
#include "round_trip.h"

#include <cstdio>

#include "avbinfo/extract.h"
#include "avbinfo/extract_plan.h"
#include "build/build_avb.h"
#include "build/process_end.h"
#include "fuzz_support.h"

namespace river::fuzz {

int ExtractAndRebuild(const std::string& avbPath, const std::string& directory, bool force,
                      std::string* rebuilt) {
  // Opened once and kept for the whole process, since a fuzz target runs this for many inputs.
  static std::FILE* const null = std::fopen("/dev/null", "w");
  if (null == nullptr) Fail("cannot open /dev/null");
  const int status = RunExtraction(directory, avbPath, force, null, null);
  // Tested before the status, so a failed extraction must not leave one either.
  if (HasTempFile(directory)) Fail("an extraction left a temporary file");
  // `rebuilt` keeps its old value here, so callers compare it only after a 0.
  if (status != 0) return status;
  // For X.avb and the directory side, the base is side/X and the build writes side/X.AVB.
  const std::string base = directory + "/" + ExtractBaseName(avbPath);
  Reporter report;
  const int16_t built = BuildAvb(base, false, report);
  if (built == kRunEnded) Fail("the build of an extraction ended the run");
  if (built != 0) Fail("an extraction that succeeded does not build");
  bool found = false;
  *rebuilt = ReadBytes(base + ".AVB", &found);
  if (!found) Fail("the build of an extraction left no AVB");
  return status;
}

}  // namespace river::fuzz

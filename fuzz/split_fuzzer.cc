// Fuzz target: the split of an arbitrary AVB, once as a head AVB and once as a body AVB. The
// input becomes X.avb in a private directory. Whatever the bytes, the split must return 0 or -1,
// leave X.avb as it was, and on success have written a header file that is the start of X.avb.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "split/split_avb.h"

namespace {

using river::fuzz::Fail;

void CheckPrefix(const std::string& path, const std::string& avb) {
  bool found = false;
  const std::string header = river::fuzz::ReadBytes(path, &found);
  if (!found) Fail("a split that succeeded left no header file");
  if (avb.compare(0, header.size(), header) != 0) Fail("the header file is not the AVB's start");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string avb(reinterpret_cast<const char*>(data), size);
  river::fuzz::ScratchDir dir;
  const std::string base = dir / "X";
  river::fuzz::WriteBytes(base + ".avb", avb);

  for (const bool isBody : {false, true}) {
    river::Reporter report;  // the lines are not checked here
    const int16_t result = river::SplitAvb(base.c_str(), isBody, false, report);
    if (result != 0 && result != -1) Fail("the split returned neither 0 nor -1");
    bool found = false;
    if (river::fuzz::ReadBytes(base + ".avb", &found) != avb || !found) {
      Fail("the split changed its AVB");
    }
    if (result == 0) CheckPrefix(isBody ? dir / "BODY.HED" : base + ".hed", avb);
  }
  return 0;
}

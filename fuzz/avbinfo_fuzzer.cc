// Fuzz target: avbinfo on any bytes, as the browser page runs it on files that strangers send.
// Each input is inspected, summarised and shown on a preview page, then extracted without and
// with --force. Properties: nothing crashes or reads outside its buffers (the sanitizers
// watch); the input file is never changed; an inspection that succeeds gives a page; an
// extraction that succeeds builds again, without --force into the input byte for byte, with
// --force into a file of the same size and image data that avbinfo finds sound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "avbinfo/cli.h"
#include "avbinfo/inspect.h"
#include "avbinfo/report.h"
#include "fuzz_support.h"
#include "round_trip.h"

namespace {

using river::fuzz::Fail;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* const null = std::fopen("/dev/null", "w");
  if (null == nullptr) Fail("cannot open /dev/null");
  const std::string input(reinterpret_cast<const char*>(data), size);
  river::fuzz::ScratchDir dir;
  const std::string avb = dir / "X.avb";
  river::fuzz::WriteBytes(avb, input);

  river::AvbReport report;
  std::string reason;
  const bool inspected = river::InspectAvb(avb, &report, &reason);
  const std::string page = dir / "X.html";
  const char* argv[] = {"avbinfo", "--html", page.c_str(), avb.c_str()};
  const int status = river::RunAvbinfo(4, argv, null, null);
  if (inspected != (status != river::kInfoFailure)) Fail("the page and the inspection disagree");
  bool found = false;
  river::fuzz::ReadBytes(page, &found);
  if (inspected != found) Fail("an inspected file got no page, or another one did");

  std::string rebuilt;
  if (river::fuzz::ExtractAndRebuild(avb, dir / "side", false, &rebuilt) == 0 && rebuilt != input) {
    Fail("an extraction does not rebuild the same bytes");
  }
  if (river::fuzz::ExtractAndRebuild(avb, dir / "forced", true, &rebuilt) == 0) {
    const size_t block = static_cast<size_t>(report.infoBlockSize);
    if (rebuilt.size() != input.size() ||
        rebuilt.compare(block, std::string::npos, input, block, std::string::npos) != 0) {
      Fail("a forced extraction does not rebuild the same image data");
    }
    river::AvbReport again;
    if (!river::InspectAvb(dir / "forced/X.AVB", &again, &reason) || !again.problems.empty() ||
        again.form != river::AvbForm::kTwoTable) {
      Fail("a forced extraction rebuilds into an unsound AVB");
    }
  }
  if (river::fuzz::ReadBytes(avb, &found) != input) Fail("the input AVB was changed");
  if (river::fuzz::HasTempFile(dir.path())) Fail("a temporary file was left behind");
  return 0;
}

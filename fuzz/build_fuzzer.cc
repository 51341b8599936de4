// Fuzz target: the build from arbitrary header files and side files. The input is cut at every
// kPieceMark into pieces: first a flag byte and the head header file, then the body header file,
// then the icon file, then any number of group files, each led by one byte that names it (its
// kind is the byte modulo 5, its group number the byte divided by 5). Flag bit 0 sets the delete
// flag; bit 1 puts an existing output AVB in place, and standard input answers y.
// Properties: the build returns 0 or -1 or ends the run with status 255; it never leaves a
// temporary file; a build that fails leaves the existing output byte for byte as it was (or
// none, when there was none) and every side file as it was; a build that succeeds leaves an
// output whose block size matches its tables and whose offsets lie in order inside it, with the
// delete flag no header file, and which avbinfo's extraction and a build give back byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "build/build_avb.h"
#include "build/process_end.h"
#include "format/layout.h"
#include "format/side_files.h"
#include "fuzz_support.h"
#include "round_trip.h"

namespace {

using river::fuzz::Fail;

constexpr char kPieceMark[] = "#RIVER#";
const std::string kOldAvb = "the AVB that was there before the build";

std::vector<std::string> Pieces(const std::string& input) {
  std::vector<std::string> pieces;
  const std::string mark = kPieceMark;
  size_t at = 0;
  for (;;) {
    const size_t next = input.find(mark, at);
    pieces.push_back(input.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return pieces;
    at = next + mark.size();
  }
}

std::string GroupFileName(unsigned char selector) {
  const char* patterns[] = {river::kHeadImagePattern, river::kHeadMaskAPattern,
                            river::kHeadMaskBPattern, river::kBodyImagePattern,
                            river::kBodyMaskPattern};
  return river::NumberedName(patterns[selector % 5], selector / 5) + river::kBitmapExtension;
}

// Standard input reads "y" from a file, so the overwrite question, when asked, is answered.
void AnswerYes(const river::fuzz::ScratchDir& dir) {
  const std::string path = dir / "answer";
  river::fuzz::WriteBytes(path, "y");
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail("cannot open the answer");
  dup2(fd, STDIN_FILENO);
  close(fd);
}

// The information block of a built AVB agrees with its tables, and every record's bitmaps lie
// after the block, in order, within the file.
void CheckBuilt(const std::string& built) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(built.data());
  const int64_t size = static_cast<int64_t>(built.size());
  const int64_t l = river::NameLength(bytes, std::min<int64_t>(size, river::kWindowSize));
  if (size < river::BuiltInfoBlockSize(l, 0, 0)) Fail("a built AVB shorter than its block");
  const int64_t heads = river::GetI16(bytes + river::CountPos(l));
  if (heads < 0 || size < river::BuiltInfoBlockSize(l, heads, 0)) Fail("a bad head count");
  const int64_t bodies = river::GetI16(bytes + river::BodyTableTypePos(l, heads) + 2);
  const int64_t block = river::BuiltInfoBlockSize(l, heads, bodies);
  if (bodies < 0 || size < block) Fail("a bad body count");
  if (river::GetU32(bytes + river::BlockSizePos(l)) != block) Fail("a wrong block size");
  auto field = [&](int64_t pos) { return static_cast<int64_t>(river::GetU32(bytes + pos)); };
  for (int64_t i = 0; i < heads; ++i) {
    const int64_t image = field(river::HeadFieldPos(l, i, river::kFieldImage));
    const int64_t maskA = field(river::HeadFieldPos(l, i, river::kFieldMaskA));
    const int64_t maskB = field(river::HeadFieldPos(l, i, river::kFieldMaskB));
    if (!(block <= image && image <= maskA && maskA <= maskB && maskB <= size)) {
      Fail("a head record's offsets out of order");
    }
  }
  for (int64_t i = 0; i < bodies; ++i) {
    const int64_t image = field(river::BodyFieldPos(l, heads, i, river::kFieldImage));
    const int64_t mask = field(river::BodyFieldPos(l, heads, i, river::kFieldBodyMask));
    if (!(block <= image && image <= mask && mask <= size)) {
      Fail("a body record's offsets out of order");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned flags = data[0];
  const bool deleteFlag = (flags & 1) != 0;
  const bool existing = (flags & 2) != 0;
  const std::vector<std::string> pieces =
      Pieces(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  river::fuzz::ScratchDir dir;
  AnswerYes(dir);
  std::map<std::string, std::string> sideFiles;
  const char* fixed[] = {"HEAD.HED", "BODY.HED", "HEAD.BMP"};
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i < 3) {
      sideFiles[fixed[i]] = pieces[i];
    } else if (!pieces[i].empty()) {
      sideFiles[GroupFileName(static_cast<unsigned char>(pieces[i][0]))] = pieces[i].substr(1);
    }
  }
  for (const auto& [name, bytes] : sideFiles) river::fuzz::WriteBytes(dir / name, bytes);
  const std::string output = dir / "HEAD.AVB";
  if (existing) river::fuzz::WriteBytes(output, kOldAvb);

  river::Reporter report;  // the lines are not checked here
  const int16_t result = river::BuildAvb(dir / "HEAD", deleteFlag, report);
  if (result != 0 && result != -1 && result != river::kRunEnded) {
    Fail("the build returned neither 0, -1 nor the end of the run");
  }
  const int status = result == 0 ? 0 : 255;

  if (river::fuzz::HasTempFile(dir.path())) Fail("a temporary file was left behind");
  bool found = false;
  const std::string after = river::fuzz::ReadBytes(output, &found);
  if (status == 0) {
    if (!found) Fail("a build that succeeded left no output");
    CheckBuilt(after);
    // Taken apart by avbinfo and built again, the AVB comes back byte for byte.
    std::string rebuilt;
    if (river::fuzz::ExtractAndRebuild(output, dir / "side", false, &rebuilt) != 0) {
      Fail("a built AVB is not extracted");
    }
    if (rebuilt != after) Fail("a built AVB does not rebuild byte for byte");
    if (deleteFlag && (river::fuzz::ReadBytes(dir / "HEAD.HED", &found), found)) {
      Fail("easy mode left its header file");
    }
    return 0;
  }
  if (existing ? !found || after != kOldAvb : found) Fail("a failed build changed the output");
  for (const auto& [name, bytes] : sideFiles) {
    if (river::fuzz::ReadBytes(dir / name, &found) != bytes || !found) {
      Fail("a failed build changed a side file");
    }
  }
  return 0;
}

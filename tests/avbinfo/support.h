// Helpers of the avbinfo tests: running the avbinfo binary, real 24-bit bitmaps of one colour,
// base64 decoding, and the sample avatars converted by river in each of its ways.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/avb_fixture.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace river::test {

// How avbinfo with `args` starts in `directory`, its error output collected apart.
ChildOptions AvbinfoIn(const std::string& directory, const std::vector<std::string>& args);

// Runs avbinfo with `args` in `directory`, its error output collected apart, each file it writes
// limited to `fileSizeLimit` bytes when that is not negative.
RunResult RunAvbinfoIn(const std::string& directory, const std::vector<std::string>& args,
                       int64_t fileSizeLimit = -1);

// A bottom-up 24-bit bitmap of width x height pixels, all of one colour.
Bytes ColourBitmap(int width, int height, unsigned char r, unsigned char g, unsigned char b);

Bytes DecodeBase64(const std::string& text);

// A head and a body avatar of the single-table form, their bitmaps real pictures of distinct
// colours; the body's stretch before its first image is no bitmap at all, as a body's may be.
AvbDescription SampleHead();
AvbDescription SampleBody();

// Writes HEAD.avb and BODY.avb into `dir` and converts them with river: easy mode (mode 5) or
// modes 0, 1 and 2. The result is HEAD.AVB (under the name HEAD.avb) in either case.
void ConvertPair(const TempDir& dir, const AvbDescription& head, const AvbDescription& body,
                 bool easy);
void ConvertSamples(const TempDir& dir, bool easy);

// The lines after "problems: N" in a summary, without their indent.
std::vector<std::string> ProblemLines(const std::string& out);

}  // namespace river::test

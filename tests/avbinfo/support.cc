// Running avbinfo, bitmaps, base64 and sample conversion for the avbinfo tests.
#include "support.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/run_binary.h"

namespace river::test {

// The binary's path is the command's first element and `args` follow it, so a caller can take
// `command.front()` and wrap the run in another command, such as a shell that sets limits.
ChildOptions AvbinfoIn(const std::string& directory, const std::vector<std::string>& args) {
  ChildOptions options{directory, {AVBINFO_BINARY}};
  options.command.insert(options.command.end(), args.begin(), args.end());
  options.separateErrors = true;
  return options;
}

RunResult RunAvbinfoIn(const std::string& directory, const std::vector<std::string>& args,
                       int64_t fileSizeLimit) {
  ChildOptions options = AvbinfoIn(directory, args);
  options.fileSizeLimit = fileSizeLimit;
  ChildProcess child(options);
  // Closed before the wait, so a child that reads its input meets the end of it.
  child.CloseInput();
  return child.Wait(-1);
}

Bytes ColourBitmap(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  // Bitmap rows are padded to a multiple of 4 bytes: 21 pixels take 63 bytes and are stored as 64.
  // The padding stays zero from the fill below.
  const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  const size_t size = 54 + row * static_cast<size_t>(height);
  Bytes bmp(size, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutU32(bmp, 2, static_cast<uint32_t>(size));
  PutU32(bmp, 10, 54);
  PutU32(bmp, 14, 40);
  PutU32(bmp, 18, static_cast<uint32_t>(width));
  // A positive height means bottom-up rows; with a single colour the row order does not show.
  PutU32(bmp, 22, static_cast<uint32_t>(height));
  PutU16(bmp, 26, 1);
  PutU16(bmp, 28, 24);
  PutU32(bmp, 34, static_cast<uint32_t>(row * static_cast<size_t>(height)));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + row * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
      // Pixels are stored blue, green, red.
      bmp[at] = static_cast<char>(b);
      bmp[at + 1] = static_cast<char>(g);
      bmp[at + 2] = static_cast<char>(r);
    }
  }
  return bmp;
}

// Stops at the first '='; any other character outside the alphabet, a line break included, throws.
Bytes DecodeBase64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Bytes bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const size_t value = alphabet.find(c);
    if (value == std::string::npos) throw std::runtime_error("not base64");
    // At most 6 bits wait here before the next 6 arrive, so what the shift pushes off the top has
    // already been written. For "TWE=", 19 and 22 give 1238, and 1238 >> 4 is 'M'; the 4 left-over
    // bits and E's 6 then give 'a'.
    bits = (bits << 6) | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return bytes;
}

// The odd-sized second group exercises row padding and halving that rounds: 21 x 17 becomes 10 x
// 8.
AvbDescription SampleHead() {
  return AvbDescription()
      .Name("Smile")
      .Icon(ColourBitmap(16, 16, 250, 20, 200))
      .Group(ColourBitmap(40, 30, 230, 40, 40), ColourBitmap(40, 30, 40, 200, 60), 3)
      .Group(ColourBitmap(21, 17, 40, 60, 230), ColourBitmap(21, 17, 240, 220, 30));
}

AvbDescription SampleBody() {
  return AvbDescription()
      .Name("Figure")
      .Icon("skipped stretch")
      .Group(ColourBitmap(24, 36, 30, 200, 210), ColourBitmap(24, 36, 130, 70, 20), 2)
      .Group(ColourBitmap(24, 36, 160, 110, 250), ColourBitmap(24, 36, 90, 20, 120));
}

void ConvertSamples(const TempDir& dir, bool easy) {
  ConvertPair(dir, SampleHead(), SampleBody(), easy);
}

// A failed ASSERT returns from this function only; the calling test carries on unless it checks
// for the failure itself.
void ConvertPair(const TempDir& dir, const AvbDescription& head, const AvbDescription& body,
                 bool easy) {
  dir.Write("HEAD.avb", MakeAvb(head).bytes);
  dir.Write("BODY.avb", MakeAvb(body).bytes);
  if (easy) {
    ASSERT_EQ(RunRiverIn(dir.path(), {"5", "HEAD", "BODY"}, "y").status, 0);
    return;
  }
  ASSERT_EQ(RunRiverIn(dir.path(), {"0", "HEAD"}).status, 0);
  ASSERT_EQ(RunRiverIn(dir.path(), {"1", "BODY"}).status, 0);
  ASSERT_EQ(RunRiverIn(dir.path(), {"2", "HEAD"}, "y").status, 0);
}

std::vector<std::string> ProblemLines(const std::string& out) {
  std::vector<std::string> lines;
  // The last match, so with several files only the final summary counts. "problems: none" at the
  // end of the output yields an empty list.
  const size_t at = out.rfind("\nproblems: ");
  if (at == std::string::npos) return lines;
  size_t pos = out.find('\n', at + 1);
  while (pos != std::string::npos && pos + 1 < out.size()) {
    // Without a closing newline this is npos; substr then takes the rest and the loop ends.
    const size_t next = out.find('\n', pos + 1);
    std::string line = out.substr(pos + 1, next - pos - 1);
    if (line.rfind("  ", 0) == 0) line = line.substr(2);
    lines.push_back(line);
    pos = next;
  }
  return lines;
}

}  // namespace river::test

// POSIX: iconv, under the name glibc gives code page 932 or, where the C library knows only
// Shift_JIS itself (musl, and the page's WebAssembly build), under that one. The bytes are first
// checked to be single bytes and lead-and-trail pairs of the code page, since musl's converter
// takes any byte after a lead byte for its trail byte.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/code_page.h"

namespace river {
namespace {

bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

bool IsTrailByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xfc && byte != 0x7f;
}

// Whether `bytes` are ASCII, half-width katakana and pairs of a lead byte and a trail byte only.
bool PairsAreWhole(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80 || (byte >= 0xa1 && byte <= 0xdf)) continue;
    if (!IsLeadByte(byte) || i + 1 == bytes.size() ||
        !IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
      return false;
    }
    ++i;
  }
  return true;
}

}  // namespace

bool Utf8FromCodePage932(const std::string& bytes, std::string* text) {
  if (!PairsAreWhole(bytes)) return false;
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) converter = iconv_open("UTF-8", "SHIFT_JIS");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input = bytes;
  std::string output(bytes.size() * 3 + 4, '\0');  // a byte gives at most three of UTF-8
  char* in = input.data();
  size_t inLeft = input.size();
  char* out = output.data();
  size_t outLeft = output.size();
  const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1) || inLeft != 0) return false;
  output.resize(output.size() - outLeft);
  *text = output;
  return true;
}

}  // namespace river

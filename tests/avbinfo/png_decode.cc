// PNG decoding: chunks, zlib inflation of the image data and the five row filters.
#include "png_decode.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace river::test {
namespace {

// Turns a PNG held in memory into packed RGB bytes: DecodePng walks the chunks, joins the image
// data, has Inflate unpack it to the exact size that the header implies, undoes the row filters
// and then drops any alpha. Be32 reads the big-endian numbers and does no bounds check of its own,
// so four bytes must remain at its offset. Each step relies on the one before it, and the first
// failure sets the error text and returns false.
uint32_t Be32(const std::string& s, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

bool Inflate(const std::string& in, size_t expected, std::vector<unsigned char>* out) {
  out->assign(expected, 0);
  uLongf size = static_cast<uLongf>(expected);
  const int result = uncompress(out->data(), &size, reinterpret_cast<const Bytef*>(in.data()),
                                static_cast<uLong>(in.size()));
  // A stream that holds too little still gives Z_OK with a smaller size, so both are tested.
  return result == Z_OK && size == expected;
}

unsigned char Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  // Ties go to a, then b, then c, as the PNG filter requires. With a 10, b 20 and c 12, p is 18,
  // the distances are 8, 2 and 6, and b is returned.
  if (pa <= pb && pa <= pc) return static_cast<unsigned char>(a);
  return static_cast<unsigned char>(pb <= pc ? b : c);
}

}  // namespace

bool DecodePng(const std::string& png, RgbImage* image, std::string* error) {
  if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    *error = "no PNG signature";
    return false;
  }
  int colourType = -1;
  std::string data;
  // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. The checksum is
  // stepped over unread.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Be32(png, at);
    const std::string type = png.substr(at + 4, 4);
    if (at + 12 + length > png.size()) break;
    if (type == "IHDR") {
      image->width = static_cast<int>(Be32(png, at + 8));
      image->height = static_cast<int>(Be32(png, at + 12));
      const int depth = static_cast<unsigned char>(png[at + 16]);
      colourType = static_cast<unsigned char>(png[at + 17]);
      const int interlace = static_cast<unsigned char>(png[at + 20]);
      if (depth != 8 || (colourType != 2 && colourType != 6) || interlace != 0) {
        *error = "unsupported PNG kind";
        return false;
      }
    } else if (type == "IDAT") {
      // Several IDAT chunks form one zlib stream, so they are joined before inflating.
      data += png.substr(at + 8, length);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  if (colourType < 0 || image->width <= 0 || image->height <= 0) {
    *error = "no image header";
    return false;
  }
  const size_t channels = colourType == 6 ? 4 : 3;
  const size_t stride = channels * static_cast<size_t>(image->width);
  const size_t rows = static_cast<size_t>(image->height);
  std::vector<unsigned char> raw;
  // One filter byte precedes each row: 1000 RGB pixels make 3001 bytes.
  if (!Inflate(data, (stride + 1) * rows, &raw)) {
    *error = "cannot inflate the image data";
    return false;
  }
  std::vector<unsigned char> pixels(stride * rows);
  for (size_t y = 0; y < rows; ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    const unsigned char* in = raw.data() + y * (stride + 1) + 1;
    unsigned char* row = pixels.data() + y * stride;
    const unsigned char* up = y > 0 ? row - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      // The left neighbour is the same channel one pixel back, already decoded; neighbours outside
      // the image count as 0.
      const int a = i >= channels ? row[i - channels] : 0;
      const int b = up != nullptr ? up[i] : 0;
      const int c = up != nullptr && i >= channels ? up[i - channels] : 0;
      int value = in[i];
      switch (filter) {
        case 0:
          break;
        case 1:
          value += a;
          break;
        case 2:
          value += b;
          break;
        case 3:
          value += (a + b) / 2;
          break;
        case 4:
          value += Paeth(a, b, c);
          break;
        default:
          *error = "unknown row filter";
          return false;
      }
      // The cast keeps the sum modulo 256: 200 + 100 gives 44.
      row[i] = static_cast<unsigned char>(value);
    }
  }
  image->rgb.clear();
  for (size_t p = 0; p < pixels.size(); p += channels) {
    image->rgb.insert(image->rgb.end(), pixels.begin() + static_cast<long>(p),
                      pixels.begin() + static_cast<long>(p) + 3);
  }
  return true;
}

}  // namespace river::test

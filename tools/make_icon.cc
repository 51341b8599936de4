// make_icon: writes the programs' Windows icon, the sample head's small face, as an .ico file of
// four images, 16, 32, 48 and 256 pixels square, so that Explorer scales none of them: 32-bit
// pixels whose alpha is opaque on the face and clear around it (the edge of the smaller and
// larger ones shaded by the share of the face it covers), and the 1-bit mask that older Windows
// draws with (set where the background shows through).
//
//   make_icon <file>
#include <cstdio>
#include <string>
#include <vector>

#include "bitmap.h"
#include "sample_scenes.h"

namespace river::tools {
namespace {

// One image of the icon: its size, the scale the drawing is made at, and the square of pixels of
// that drawing that make one of its pixels. 32 is the drawing itself, 256 the drawing at 8 times,
// 16 and 48 the drawing at 1 and 3 times with every 2 x 2 pixels made one.
struct IconSize {
  int size;
  int scale;
  int down;
};
constexpr IconSize kSizes[] = {{16, 1, 2}, {32, 1, 1}, {48, 3, 2}, {256, 8, 1}};

// The image as an .ico holds it: a BMP information header whose height counts the picture and
// the mask, the pixels bottom row first as blue, green, red, alpha, then the mask rows, each
// padded to 4 bytes.
std::string IconImage(const IconSize& s) {
  const int drawn = kIconSize * s.scale;
  Canvas picture = MakeCanvas(drawn, drawn, kWhite, false);
  Canvas shape = MakeCanvas(drawn, drawn, kWhite, true);
  DrawIcon(picture, s.scale);
  DrawIcon(shape, s.scale);
  const int n = s.size;
  std::vector<int> alpha(static_cast<size_t>(n) * n);
  std::vector<Rgb> colour(static_cast<size_t>(n) * n, kBlack);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      int covered = 0, r = 0, g = 0, b = 0;
      for (int dy = 0; dy < s.down; ++dy) {
        for (int dx = 0; dx < s.down; ++dx) {
          const size_t at = static_cast<size_t>(y * s.down + dy) * drawn + x * s.down + dx;
          if (shape.pixels[at].r != 0) continue;
          ++covered;
          r += picture.pixels[at].r;
          g += picture.pixels[at].g;
          b += picture.pixels[at].b;
        }
      }
      const size_t at = static_cast<size_t>(y) * n + x;
      const int all = s.down * s.down;
      alpha[at] = (255 * covered + all / 2) / all;
      if (covered > 0) {
        colour[at] = Rgb{static_cast<unsigned char>((r + covered / 2) / covered),
                         static_cast<unsigned char>((g + covered / 2) / covered),
                         static_cast<unsigned char>((b + covered / 2) / covered)};
      }
    }
  }
  std::string image;
  Put32(image, 40);
  Put32(image, static_cast<uint32_t>(n));
  Put32(image, static_cast<uint32_t>(2 * n));
  Put16(image, 1);                              // planes
  Put16(image, 32);                             // bits per pixel
  for (int i = 0; i < 6; ++i) Put32(image, 0);  // no compression, sizes and colours unset
  for (int y = n - 1; y >= 0; --y) {
    for (int x = 0; x < n; ++x) {
      const size_t at = static_cast<size_t>(y) * n + x;
      image += static_cast<char>(colour[at].b);
      image += static_cast<char>(colour[at].g);
      image += static_cast<char>(colour[at].r);
      image += static_cast<char>(alpha[at]);
    }
  }
  const int rowBytes = (n + 31) / 32 * 4;
  for (int y = n - 1; y >= 0; --y) {
    for (int byte = 0; byte < rowBytes; ++byte) {
      unsigned bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = byte * 8 + bit;
        if (x < n && alpha[static_cast<size_t>(y) * n + x] < 128) bits |= 0x80u >> bit;
      }
      image += static_cast<char>(bits);
    }
  }
  return image;
}

// The icon file: its header (type 1, four images), a directory entry per image, then the images
// in the same order.
std::string IconFile() {
  std::vector<std::string> images;
  for (const IconSize& s : kSizes) images.push_back(IconImage(s));
  std::string file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, static_cast<uint16_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int n = kSizes[i].size;
    file += static_cast<char>(n == 256 ? 0 : n);  // 0 stands for 256
    file += static_cast<char>(n == 256 ? 0 : n);
    file += '\0';  // no palette
    file += '\0';
    Put16(file, 1);   // planes
    Put16(file, 32);  // bits per pixel
    Put32(file, static_cast<uint32_t>(images[i].size()));
    Put32(file, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::string& image : images) file += image;
  return file;
}

}  // namespace
}  // namespace river::tools

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("Usage : make_icon <file>\n");
    return 2;
  }
  const std::string bytes = river::tools::IconFile();
  std::FILE* file = std::fopen(argv[1], "wb");
  const bool written =
      file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file == nullptr || std::fclose(file) != 0 || !written) {
    std::printf("Can't write %s.\n", argv[1]);
    return 1;
  }
  std::printf("%s : %zu bytes.\n", argv[1], bytes.size());
  return 0;
}

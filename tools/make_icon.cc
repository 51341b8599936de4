// make_icon: writes the programs' Windows icon, the sample head's small face, as an .ico file of
// one 32 x 32 image: 32-bit pixels whose alpha is opaque on the face and clear around it, and the
// 1-bit mask that older Windows draws with (set where the background shows through).
//
//   make_icon <file>
#include <cstdio>
#include <string>

#include "bitmap.h"
#include "sample_scenes.h"

namespace river::tools {
namespace {

constexpr int kSize = kIconSize;

// The image as an .ico holds it: a BMP information header whose height counts the picture and
// the mask, the pixels bottom row first as blue, green, red, alpha, then the mask rows, each
// padded to 4 bytes.
std::string IconImage(const Canvas& picture, const Canvas& shape) {
  std::string image;
  Put32(image, 40);
  Put32(image, kSize);
  Put32(image, 2 * kSize);
  Put16(image, 1);                              // planes
  Put16(image, 32);                             // bits per pixel
  for (int i = 0; i < 6; ++i) Put32(image, 0);  // no compression, sizes and colours unset
  auto opaque = [&](int x, int y) { return shape.pixels[y * kSize + x].r == 0; };
  for (int y = kSize - 1; y >= 0; --y) {
    for (int x = 0; x < kSize; ++x) {
      const Rgb pixel = opaque(x, y) ? picture.pixels[y * kSize + x] : kBlack;
      image += static_cast<char>(pixel.b);
      image += static_cast<char>(pixel.g);
      image += static_cast<char>(pixel.r);
      image += static_cast<char>(opaque(x, y) ? 255 : 0);
    }
  }
  for (int y = kSize - 1; y >= 0; --y) {
    for (int byte = 0; byte < 4; ++byte) {  // 32 pixels: exactly one padded row
      unsigned bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (!opaque(byte * 8 + bit, y)) bits |= 0x80u >> bit;
      }
      image += static_cast<char>(bits);
    }
  }
  return image;
}

// The icon file: its header (type 1, one image), the image's directory entry, then the image.
std::string IconFile() {
  Canvas picture = MakeCanvas(kSize, kSize, kWhite, false);
  Canvas shape = MakeCanvas(kSize, kSize, kWhite, true);
  DrawIcon(picture);
  DrawIcon(shape);
  const std::string image = IconImage(picture, shape);
  std::string file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, 1);
  file += static_cast<char>(kSize);
  file += static_cast<char>(kSize);
  file += '\0';  // no palette
  file += '\0';
  Put16(file, 1);   // planes
  Put16(file, 32);  // bits per pixel
  Put32(file, static_cast<uint32_t>(image.size()));
  Put32(file, static_cast<uint32_t>(file.size() + 4));  // the image follows this field
  return file + image;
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

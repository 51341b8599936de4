// A small PNG reader for browser screenshots: 8-bit RGB or RGBA, not interlaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace river::test {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // 3 bytes per pixel, rows top to bottom

  const unsigned char* At(int x, int y) const {
    return rgb.data() +
           3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
  }
};

// Decodes `png` into `image`; false with a reason when it is no PNG of the kinds above.
bool DecodePng(const std::string& png, RgbImage* image, std::string* error);

}  // namespace river::test

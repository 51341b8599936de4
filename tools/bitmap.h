// Drawing for the sample avatars: an RGB canvas, filled shapes made of whole pixels (circles,
// ellipses, rings, thick lines, rectangles) and Windows BMP encoding, 24-bit for pictures and
// 1-bit for masks, with the little-endian appends that the AVB writer uses too. Only integer
// arithmetic is used, so the output is the same on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace river::tools {

struct Rgb {
  uint8_t r;
  uint8_t g;
  uint8_t b;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// Pixels top row first. A silhouette canvas paints every shape black, whatever its colour, so
// the drawing of a picture doubles as the drawing of its mask.
struct Canvas {
  int width = 0;
  int height = 0;
  bool silhouette = false;
  std::vector<Rgb> pixels;
};

Canvas MakeCanvas(int width, int height, Rgb background, bool silhouette);

// Which part of a ring is painted: the whole ring, or only the rows below (above) `limit`.
enum class Part { kAll, kBelow, kAbove };

void FillEllipse(Canvas& canvas, int cx, int cy, int rx, int ry, Rgb color);
void FillCircle(Canvas& canvas, int cx, int cy, int r, Rgb color);
void FillRing(Canvas& canvas, int cx, int cy, int inner, int outer, Part part, int limit,
              Rgb color);
// Every pixel within `radius` of the segment from (x0, y0) to (x1, y1): a line with round ends.
void ThickLine(Canvas& canvas, int x0, int y0, int x1, int y1, int radius, Rgb color);
void FillRect(Canvas& canvas, int left, int top, int right, int bottom, Rgb color);

// Appends the low 16 bits of `value`, or all 32, little-endian: the byte order of BMP and AVB
// files alike.
void Put16(std::string& out, uint32_t value);
void Put32(std::string& out, uint32_t value);

// A complete BMP file: 24 bits per pixel, rows bottom up, each padded to 4 bytes.
std::string EncodeBmp24(const Canvas& canvas);
// A complete BMP file of two colours, black (index 0) for every black pixel and white (index 1)
// for the rest.
std::string EncodeBmp1(const Canvas& canvas);

}  // namespace river::tools

// Shapes are decided per pixel centre with integer arithmetic; BMP files carry the 14-byte file
// header and the 40-byte information header, then the palette (masks only) and the rows.
#include "bitmap.h"

#include "format/layout.h"

namespace river::tools {
namespace {

// The shape functions below paint through here, so they may run over the canvas edges without
// checks of their own, and a silhouette turns their colours black in this one place.
void Paint(Canvas& canvas, int x, int y, Rgb color) {
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  canvas
      .pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x)] =
      canvas.silhouette ? kBlack : color;
}

const Rgb& At(const Canvas& canvas, int x, int y) {
  return canvas
      .pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x)];
}

std::string Headers(const Canvas& canvas, uint32_t bitsPerPixel, uint32_t paletteSize,
                    uint32_t rowBytes) {
  // Gives 54 for a 24-bit file and 62 with the two palette entries of a mask. The palette is
  // counted here but appended by the caller, which has to do so before the rows.
  const uint32_t dataOffset = 14 + 40 + 4 * paletteSize;
  const uint32_t imageSize = rowBytes * static_cast<uint32_t>(canvas.height);
  std::string out = "BM";
  Put32(out, dataOffset + imageSize);
  Put32(out, 0);  // two reserved words
  Put32(out, dataOffset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(canvas.width));
  Put32(out, static_cast<uint32_t>(canvas.height));  // positive: rows bottom up
  Put16(out, 1);                                     // planes
  Put16(out, bitsPerPixel);
  Put32(out, 0);  // no compression
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dots per inch, in dots per metre
  Put32(out, 2835);
  Put32(out, paletteSize);
  Put32(out, 0);
  return out;
}

}  // namespace

void Put16(std::string& out, uint32_t value) {
  unsigned char bytes[2];
  PutU16(bytes, static_cast<uint16_t>(value));
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void Put32(std::string& out, uint32_t value) {
  unsigned char bytes[4];
  PutU32(bytes, value);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// width and height must not be negative, as the casts would turn them into huge sizes. The
// background is stored as given even on a silhouette, so a mask needs one other than black for its
// shapes to show.
Canvas MakeCanvas(int width, int height, Rgb background, bool silhouette) {
  Canvas canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.silhouette = silhouette;
  canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), background);
  return canvas;
}

void FillEllipse(Canvas& canvas, int cx, int cy, int rx, int ry, Rgb color) {
  // Radii count half a pixel more, so that no lone pixel sticks out at the four extremes:
  // (dx / (rx + 1/2))^2 + (dy / (ry + 1/2))^2 <= 1, times (2 rx + 1)^2 (2 ry + 1)^2.
  const int64_t wx2 = (2 * int64_t{rx} + 1) * (2 * int64_t{rx} + 1);
  const int64_t wy2 = (2 * int64_t{ry} + 1) * (2 * int64_t{ry} + 1);
  for (int y = cy - ry; y <= cy + ry; ++y) {
    for (int x = cx - rx; x <= cx + rx; ++x) {
      const int64_t dx = x - cx;
      const int64_t dy = y - cy;
      // With rx = ry = 2 both weights are 25 and the limit is 625: offset (2, 1) gives 400 + 100
      // and is painted, the corner (2, 2) gives 800 and is not.
      if (4 * dx * dx * wy2 + 4 * dy * dy * wx2 <= wx2 * wy2) Paint(canvas, x, y, color);
    }
  }
}

void FillCircle(Canvas& canvas, int cx, int cy, int r, Rgb color) {
  FillEllipse(canvas, cx, cy, r, r, color);
}

void FillRing(Canvas& canvas, int cx, int cy, int inner, int outer, Part part, int limit,
              Rgb color) {
  for (int y = cy - outer; y <= cy + outer; ++y) {
    // y grows downwards, so below means a larger y; the limit row itself is left out in both
    // cases.
    if ((part == Part::kBelow && y <= limit) || (part == Part::kAbove && y >= limit)) continue;
    for (int x = cx - outer; x <= cx + outer; ++x) {
      // d2 is a whole number, so the quarter in the squared half-pixel bounds can be dropped. For
      // inner 3 and outer 4 it must be from 7 to 20: offset (2, 1) with 5 is out, (4, 2) with 20
      // is in.
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      // Between inner - 1/2 and outer + 1/2, as for the ellipse.
      if (d2 > inner * inner - inner && d2 <= outer * outer + outer) Paint(canvas, x, y, color);
    }
  }
}

void ThickLine(Canvas& canvas, int x0, int y0, int x1, int y1, int radius, Rgb color) {
  const int64_t vx = x1 - x0;
  const int64_t vy = y1 - y0;
  const int64_t length2 = vx * vx + vy * vy;
  const int64_t r2 = int64_t{radius} * radius + radius;  // (radius + 1/2)^2, rounded down
  const int left = (x0 < x1 ? x0 : x1) - radius;
  const int right = (x0 < x1 ? x1 : x0) + radius;
  const int top = (y0 < y1 ? y0 : y1) - radius;
  const int bottom = (y0 < y1 ? y1 : y0) + radius;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int64_t px = x - x0;
      const int64_t py = y - y0;
      const int64_t along = px * vx + py * vy;  // projection on the segment, times its length
      bool inside;
      // Before the start the distance to (x0, y0) counts, which makes the round end; a segment of
      // zero length becomes a disc.
      if (length2 == 0 || along <= 0) {
        inside = px * px + py * py <= r2;
      } else if (along >= length2) {
        const int64_t qx = x - x1;
        const int64_t qy = y - y1;
        inside = qx * qx + qy * qy <= r2;
      } else {
        // Comparing squares needs no root or division. From (0, 0) to (3, 4) with radius 1,
        // length2 is 25 and the limit 2 * 25 = 50: pixel (2, 1) has cross 5, and 25 passes; (3, 1)
        // has cross 9, and 81 fails.
        const int64_t cross = px * vy - py * vx;  // distance from the line, times its length
        inside = cross * cross <= r2 * length2;
      }
      if (inside) Paint(canvas, x, y, color);
    }
  }
}

void FillRect(Canvas& canvas, int left, int top, int right, int bottom, Rgb color) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) Paint(canvas, x, y, color);
  }
}

std::string EncodeBmp24(const Canvas& canvas) {
  const uint32_t rowBytes = (static_cast<uint32_t>(canvas.width) * 3 + 3) / 4 * 4;
  std::string out = Headers(canvas, 24, 0, rowBytes);
  for (int y = canvas.height - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    for (int x = 0; x < canvas.width; ++x) {
      const Rgb& pixel = At(canvas, x, y);
      out.push_back(static_cast<char>(pixel.b));
      out.push_back(static_cast<char>(pixel.g));
      out.push_back(static_cast<char>(pixel.r));
    }
    out.resize(rowStart + rowBytes, '\0');
  }
  return out;
}

std::string EncodeBmp1(const Canvas& canvas) {
  // One bit per pixel, rounded up to 4-byte units: width 32 gives 4 bytes, width 33 gives 8.
  const uint32_t rowBytes = (static_cast<uint32_t>(canvas.width) + 31) / 32 * 4;
  std::string out = Headers(canvas, 1, 2, rowBytes);
  Put32(out, 0x00000000);  // index 0: black
  Put32(out, 0x00FFFFFF);  // index 1: white
  for (int y = canvas.height - 1; y >= 0; --y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < canvas.width; ++x) {
      const Rgb& pixel = At(canvas, x, y);
      const bool black = pixel.r == 0 && pixel.g == 0 && pixel.b == 0;
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Black pixels and
      // padding keep the zeros the row starts with.
      if (!black) row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
    out += row;
  }
  return out;
}

}  // namespace river::tools

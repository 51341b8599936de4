// Coordinates are in pixels from the top left corner of each picture.
#include "sample_scenes.h"

namespace river::tools {
namespace {

constexpr Rgb kSkin{255, 214, 90};
constexpr Rgb kAngrySkin{240, 120, 80};
constexpr Rgb kOutline{140, 90, 20};
constexpr Rgb kInk{50, 30, 20};
constexpr Rgb kCheek{255, 150, 150};
constexpr Rgb kTear{80, 150, 255};
constexpr Rgb kMouth{190, 40, 40};
constexpr Rgb kShirt{50, 110, 220};
constexpr Rgb kTrousers{40, 50, 90};
constexpr Rgb kShoes{60, 40, 30};
constexpr Rgb kHair{110, 60, 20};

// The face disc with its rim; the mask is this disc.
void Head(Canvas& canvas, Rgb skin) {
  FillCircle(canvas, 48, 50, 42, kOutline);
  FillCircle(canvas, 48, 50, 39, skin);
}

void DotEyes(Canvas& canvas) {
  FillEllipse(canvas, 34, 42, 4, 6, kInk);
  FillEllipse(canvas, 62, 42, 4, 6, kInk);
}

}  // namespace

void DrawFace(Canvas& canvas, Face face) {
  switch (face) {
    case Face::kHappy:
      Head(canvas, kSkin);
      DotEyes(canvas);
      FillEllipse(canvas, 24, 58, 6, 4, kCheek);
      FillEllipse(canvas, 72, 58, 6, 4, kCheek);
      FillRing(canvas, 48, 52, 20, 24, Part::kBelow, 58, kInk);  // smile
      break;
    case Face::kSad:
      Head(canvas, kSkin);
      DotEyes(canvas);
      ThickLine(canvas, 26, 31, 40, 26, 2, kInk);  // brows, inner ends raised
      ThickLine(canvas, 56, 26, 70, 31, 2, kInk);
      FillRing(canvas, 48, 88, 18, 22, Part::kAbove, 76, kInk);  // frown
      FillEllipse(canvas, 63, 57, 3, 6, kTear);
      break;
    case Face::kAngry:
      Head(canvas, kAngrySkin);
      FillCircle(canvas, 34, 44, 4, kInk);
      FillCircle(canvas, 62, 44, 4, kInk);
      ThickLine(canvas, 24, 27, 42, 35, 3, kInk);  // brows, inner ends lowered
      ThickLine(canvas, 54, 35, 72, 27, 3, kInk);
      FillRing(canvas, 48, 96, 26, 30, Part::kAbove, 78, kInk);  // tight frown
      break;
    case Face::kSurprised:
      Head(canvas, kSkin);
      FillCircle(canvas, 34, 40, 8, kInk);
      FillCircle(canvas, 34, 40, 6, kWhite);
      FillCircle(canvas, 34, 40, 3, kInk);
      FillCircle(canvas, 62, 40, 8, kInk);
      FillCircle(canvas, 62, 40, 6, kWhite);
      FillCircle(canvas, 62, 40, 3, kInk);
      FillRing(canvas, 34, 32, 13, 15, Part::kAbove, 24, kInk);  // raised brows
      FillRing(canvas, 62, 32, 13, 15, Part::kAbove, 24, kInk);
      FillEllipse(canvas, 48, 70, 9, 12, kInk);  // open mouth
      FillEllipse(canvas, 48, 72, 6, 8, kMouth);
      break;
  }
}

void DrawIcon(Canvas& canvas, int scale) {
  // A centre or a radius in pixels of the small icon, on the larger canvas: a pixel becomes a
  // square of scale x scale, and each shape keeps its half-pixel margin.
  const auto at = [scale](int v) { return v * scale + (scale - 1) / 2; };
  FillCircle(canvas, at(16), at(16), at(15), kOutline);
  FillCircle(canvas, at(16), at(16), at(13), kSkin);
  FillEllipse(canvas, at(11), at(12), at(2), at(3), kInk);
  FillEllipse(canvas, at(21), at(12), at(2), at(3), kInk);
  FillRing(canvas, at(16), at(16), at(7), at(9), Part::kBelow, 18 * scale + scale - 1, kInk);
}

void DrawFigure(Canvas& canvas, Pose pose) {
  // Legs and shoes first, so that the shirt covers the hips.
  ThickLine(canvas, 26, 76, 23, 118, 5, kTrousers);
  ThickLine(canvas, 38, 76, 41, 118, 5, kTrousers);
  FillEllipse(canvas, 20, 121, 7, 4, kShoes);
  FillEllipse(canvas, 44, 121, 7, 4, kShoes);
  // Arms: upper end at the shoulder, lower end at the hand.
  const bool leftUp = pose == Pose::kCheering;
  const bool rightUp = pose != Pose::kStanding;
  ThickLine(canvas, 22, 42, leftUp ? 9 : 13, leftUp ? 12 : 76, 4, kShirt);
  ThickLine(canvas, 42, 42, rightUp ? 55 : 51, rightUp ? 12 : 76, 4, kShirt);
  FillCircle(canvas, leftUp ? 9 : 13, leftUp ? 10 : 79, 4, kSkin);
  FillCircle(canvas, rightUp ? 55 : 51, rightUp ? 10 : 79, 4, kSkin);
  ThickLine(canvas, 32, 44, 32, 70, 11, kShirt);  // body
  // Head with hair, eyes and a smile that widens with the pose.
  FillCircle(canvas, 32, 20, 13, kHair);
  FillEllipse(canvas, 32, 22, 12, 11, kSkin);
  FillCircle(canvas, 27, 21, 2, kInk);
  FillCircle(canvas, 37, 21, 2, kInk);
  if (pose == Pose::kStanding) {
    FillRing(canvas, 32, 23, 5, 6, Part::kBelow, 25, kInk);
  } else {
    FillEllipse(canvas, 32, 27, 4, 3, kInk);
    FillRect(canvas, 28, 24, 36, 26, kSkin);  // an open laugh: the lower half of an ellipse
  }
}

}  // namespace river::tools

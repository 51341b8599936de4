// The pictures of the sample avatars: a round face per emotion for the head, a small face for
// the head's icon, and a figure per pose for the body. Each is drawn onto a canvas the caller
// has filled with the background; on a silhouette canvas the same call draws the mask.
#pragma once

#include "bitmap.h"

namespace river::tools {

constexpr int kFaceSize = 96;  // head pictures are square
constexpr int kIconSize = 32;
constexpr int kFigureWidth = 64;
constexpr int kFigureHeight = 128;

enum class Face { kHappy, kSad, kAngry, kSurprised };
enum class Pose { kStanding, kWaving, kCheering };

void DrawFace(Canvas& canvas, Face face);
// The icon drawing on a canvas of kIconSize x kIconSize, or `scale` times as wide and high (the
// same shapes, each length times `scale`).
void DrawIcon(Canvas& canvas, int scale = 1);
void DrawFigure(Canvas& canvas, Pose pose);

}  // namespace river::tools

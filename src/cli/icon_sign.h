// Whether an AVB holds an icon, the sign that tells a head AVB from a body AVB: a bitmap between
// its information block and its first image.
#pragma once

#include <string>

namespace river {

enum class IconSign {
  kUnknown,  // the AVB cannot be read as a single-table AVB, so it shows neither
  kNone,     // nothing, or something that is no bitmap, lies before its first image
  kIcon,     // a bitmap lies there
};

// The sign of the AVB at `avbPath` (looked up as every name is). Nothing is said or written.
IconSign IconSignOf(const std::string& avbPath);

}  // namespace river

// A rectangle of pixels at one resolution level, with inclusive corners (x1 and y1 are the last column
// and row). Empty when x1 < x0 or y1 < y0.
#pragma once

#include <cstdint>

namespace Quovane {

struct MG3Rect {
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;

  MG3Rect() = default;
  MG3Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) : x0(left), y0(top), x1(right), y1(bottom) {}

  bool operator==(const MG3Rect &o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
  bool operator!=(const MG3Rect &o) const { return !(*this == o); }
  // Widths and heights in 64 bits, so that no corner pair overflows.
  int64_t width() const { return int64_t(x1) - x0 + 1; }
  int64_t height() const { return int64_t(y1) - y0 + 1; }
};

}  // namespace Quovane

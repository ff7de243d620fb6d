// An inclusive integer rectangle in the coordinates of an image level or of a subband.
#pragma once

#include <cstdint>

namespace Quovane {

struct MG2Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = -1;
  int32_t bottom = -1;

  bool isEmpty() const { return right < left || bottom < top; }
  int64_t width() const { return int64_t(right) - left + 1; }
  int64_t height() const { return int64_t(bottom) - top + 1; }
  bool contains(const MG2Rect &other) const {
    return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
  }
};

}  // namespace Quovane

// The colour role of one band of a pixel.
#pragma once

#include <cstdint>

namespace Quovane {

enum QVIColor : int32_t {
  QVI_COLOR_RED = 1,
  QVI_COLOR_GREEN = 2,
  QVI_COLOR_BLUE = 3,
  QVI_COLOR_CYAN = 4,
  QVI_COLOR_MAGENTA = 5,
  QVI_COLOR_YELLOW = 6,
  QVI_COLOR_BLACK = 7,
  QVI_COLOR_GRAY = 8,
  QVI_COLOR_UNSPECIFIED = 9,
  QVI_COLOR_ALPHA = 10
};

}  // namespace Quovane

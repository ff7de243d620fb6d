// The rules that decide, pixel by pixel or band by band, whether a source sample replaces the one a
// strip already holds when a tile is merged onto it.
#pragma once

#include <cstdint>

namespace Quovane {

enum QVIMergeMethod : int32_t {
  // Whole pixel: the source pixel is transparent where it equals the no-data pixel.
  QVI_MERGE_NODATA_EXACT = 0,
  // Whole pixel, with a tolerance that absorbs the near-no-data fringe of lossy tiles.
  QVI_MERGE_NODATA_TOLERANT = 1,
  QVI_MERGE_BAND_MIN = 2,
  QVI_MERGE_BAND_MAX = 3,
  QVI_MERGE_BAND_NODATA_EXACT = 4,
  QVI_MERGE_BAND_NODATA_TOLERANT = 5
};

}  // namespace Quovane

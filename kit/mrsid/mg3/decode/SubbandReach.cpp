#include "mg3/decode/SubbandReach.h"

#include <algorithm>

namespace Quovane {

void mg3SubbandReach(uint8_t subbands, uint8_t synthesis, int32_t decodeLevel, int32_t levelHeight, int32_t lastRow,
                     int32_t *reach) {
  const int32_t count = subbands;
  std::fill(reach, reach + count, -1);
  const auto reads = [&](int64_t subband, int32_t row) {
    if (subband < count) reach[subband] = std::max(reach[subband], row);
  };
  if (synthesis == 0) {
    reads(0, lastRow);
    return;
  }
  // A reduced level adds the residual of the level above it, row for row.
  if (decodeLevel > 0) reads(4 * int64_t(synthesis) + 1, lastRow);
  const int64_t imageLevels = int64_t(synthesis) + decodeLevel;
  int32_t height = levelHeight, last = lastRow;
  // Finest level first: its output row r needs even row r / 2 and, for an odd r below the last row, the
  // even row after it; each even row m reads the high rows m - 1 and m (the last one at most).
  for (int32_t n = synthesis; n >= 1; --n) {
    const int32_t highRows = height >> 1, lowRows = (height + 1) >> 1;
    const int32_t even = (last >> 1) + ((last & 1) && last + 1 < height ? 1 : 0);
    const int32_t high = std::min(even, highRows - 1);
    if (n <= imageLevels) {
      reads(4 * int64_t(n) - 3, even);
      reads(4 * int64_t(n) - 2, even);
      reads(4 * int64_t(n) - 1, high);
      reads(4 * int64_t(n), high);
    }
    if (n == 1) reads(0, even);
    height = lowRows;
    last = even;
  }
}

}  // namespace Quovane

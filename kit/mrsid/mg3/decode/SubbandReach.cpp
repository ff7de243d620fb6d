#include "mg3/decode/SubbandReach.h"

#include <algorithm>

#include "mg3/container/MG3Subbands.h"
#include "mg3/transform/MG3Lifting.h"

namespace Quovane {

void mg3SubbandReach(uint8_t subbands, uint8_t synthesis, int32_t decodeLevel, int32_t levelWidth, int32_t levelHeight,
                     const MG3Rect &region, MG3SubbandReach *reach) {
  std::fill(reach, reach + subbands, MG3SubbandReach());
  const auto reads = [&](int64_t subband, int32_t first, int32_t last, int32_t x0, int32_t count) {
    if (subband >= subbands || count <= 0) return;
    MG3SubbandReach &r = reach[subband];
    if (r.lastRow < 0) r = MG3SubbandReach{first, last, x0, x0 + count - 1};
    r.firstRow = std::min(r.firstRow, first);
    r.lastRow = std::max(r.lastRow, last);
  };
  const int32_t regionColumns = int32_t(region.width());
  if (synthesis == 0) {
    reads(0, region.y0, region.y1, region.x0, regionColumns);
    return;
  }
  // A reduced level adds the residual of the level above it, row for row.
  if (decodeLevel > 0)
    reads(MG3Subbands::of(synthesis + 1, MG3Subbands::kResidual), region.y0, region.y1, region.x0, regionColumns);
  const int64_t imageLevels = int64_t(synthesis) + decodeLevel;
  int32_t width = levelWidth, height = levelHeight, first = region.y0, last = region.y1;
  int32_t a = region.x0, b = region.x1;
  // Finest level first. Its output row r needs even row r / 2 and, for an odd r below the last row, the
  // even row after it; each even row m reads the high rows m - 1 and m (the last one at most). Its
  // output columns need the low and high columns of its window, which the coarser level then delivers.
  for (int32_t n = synthesis; n >= 1; --n) {
    const int32_t highRows = height >> 1, lowRows = (height + 1) >> 1;
    const int32_t firstEven = first >> 1, lastEven = (last >> 1) + ((last & 1) && last + 1 < height ? 1 : 0);
    const int32_t firstHigh = std::min(std::max(0, firstEven - 1), highRows - 1);
    const int32_t lastHigh = std::min(lastEven, highRows - 1);
    const MG3Lifting::RowWindow w = MG3Lifting::RowWindow::of(a, b, width);
    if (n <= imageLevels) {
      reads(MG3Subbands::of(n, MG3Subbands::kResidual), firstEven, lastEven, w.lowFirst, w.lowCount);
      reads(MG3Subbands::of(n, MG3Subbands::kHighX), firstEven, lastEven, w.highFirst, w.highCount);
      if (highRows > 0) {
        reads(MG3Subbands::of(n, MG3Subbands::kHighY), firstHigh, lastHigh, w.lowFirst, w.lowCount);
        reads(MG3Subbands::of(n, MG3Subbands::kHighXY), firstHigh, lastHigh, w.highFirst, w.highCount);
      }
    }
    if (n == 1) reads(0, firstEven, lastEven, w.lowFirst, w.lowCount);
    width = (width + 1) >> 1;
    height = lowRows;
    first = firstEven;
    last = lastEven;
    a = w.lowFirst;
    b = w.lowFirst + w.lowCount - 1;
  }
}

}  // namespace Quovane

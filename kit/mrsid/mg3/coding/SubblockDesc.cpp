#include "mg3/coding/SubblockDesc.h"

#include <algorithm>

#include "QVMath.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3Subbands.h"

namespace Quovane {

namespace {

// value / 2^t rounded toward minus infinity.
int64_t floorShift(int64_t value, int t) { return value >= 0 ? value >> t : -((-value + (int64_t(1) << t) - 1) >> t); }

// The first and last coded sample of a crop range [c0, c1] in a subband at depth t (> 0 or 0), high in
// this direction or not, of an image `size` samples wide at the crop level.
void codedRange(int64_t c0, int64_t c1, int t, bool high, int64_t size, int64_t &first, int64_t &last) {
  if (t == 0) {
    first = c0;
    last = c1;
    return;
  }
  first = std::max<int64_t>(floorShift(c0, t) - (high ? 1 : 0), 0);
  last =
      c1 == 0 ? 0 : std::min(floorShift(c1 - 1, t) + 1, floorShift(size - (high ? int64_t(1) << (t - 1) : 0) - 1, t));
}

// The window [lo, hi] of a subblock that starts at `start` and is `extent` samples long.
void clip(int64_t first, int64_t last, int64_t start, int64_t extent, int32_t &lo, int32_t &hi) {
  const int64_t a = std::max<int64_t>(first - start, 0), b = std::min<int64_t>(last - start, extent - 1);
  if (b < a) {
    lo = 1;
    hi = 0;
  } else {
    lo = static_cast<int32_t>(a);
    hi = static_cast<int32_t>(b);
  }
}

}  // namespace

void makeSubblockDesc(SubblockDesc &out, const MG3ImageInfo &info, uint8_t subband, uint32_t index) {
  out.bands = info.getBands();
  out.subband = subband;
  out.subblock = index;
  out.reserved = info.getReserved2();
  info.subblockSize(subband, index, out.width, out.height);
  uint16_t row, column;
  info.subblockPosition(subband, index, row, column);

  const int t = int(info.getLevels()) - (MG3Subbands::levelOf(subband) - 1) - int(info.getCropLevel());
  if (t < 0) {
    out.x0 = out.y0 = 1;
    out.x1 = out.y1 = 0;
    return;
  }
  const bool highX = MG3Subbands::isHighX(subband);
  const bool highY = MG3Subbands::isHighY(subband);
  const MG3Rect &crop = info.getCropRegion();
  const int64_t S = info.getSubblockSize();
  int64_t first, last;
  codedRange(crop.x0, crop.x1, t, highX, QVMath::shiftCeil(int32_t(info.getWidth()), info.getCropLevel()), first, last);
  clip(first, last, column * S, out.width, out.x0, out.x1);
  codedRange(crop.y0, crop.y1, t, highY, QVMath::shiftCeil(int32_t(info.getHeight()), info.getCropLevel()), first,
             last);
  clip(first, last, row * S, out.height, out.y0, out.y1);
}

}  // namespace Quovane

/*
 * Finds a child region by running one inclusive range calculation for columns, then again for
 * rows.
 */
#include "mg2/transform/MG2ChildRegion.h"

#include <algorithm>

namespace Quovane {

namespace {

void childRange(int32_t first, int32_t last, int64_t parentLength, bool high, int32_t &childFirst, int32_t &childLast) {
  int64_t from = mg2CeilHalf(int64_t(first) - (high ? 5 : 3));
  int64_t to = mg2FloorHalf(int64_t(last) + 3);
  // Widening comes before the clamps, so fewer than five samples can remain at a band edge.
  to = std::max(to, from + 4);
  from = std::max<int64_t>(from, 0);
  const int64_t length = high ? parentLength / 2 : (parentLength + 1) / 2;
  to = std::min(to, length - 1);
  childFirst = int32_t(from);
  // An empty range ends one before its start: the high side of a one-sample parent gives 0 to -1.
  childLast = int32_t(std::max<int64_t>(to, from - 1));
}

}  // namespace

MG2Rect mg2ChildRegion(const MG2Rect &region, int64_t parentWidth, int64_t parentHeight, bool xHigh, bool yHigh) {
  MG2Rect child;
  childRange(region.left, region.right, parentWidth, xHigh, child.left, child.right);
  childRange(region.top, region.bottom, parentHeight, yHigh, child.top, child.bottom);
  return child;
}

}  // namespace Quovane

/*
 * Builds, moves, compares and scales rectangles whose corners are inclusive. New corners are
 * summed in 64 bits and pass fits() before they are narrowed, so a call that fails leaves its
 * outputs untouched. isEmpty() guards the overlap and containment tests and sizeAtLevel(), whereas
 * offset(), intersection() and clampToOrigin() work on the corners as given.
 */
#include "mg3/container/MG3RectOps.h"

#include <algorithm>

#include "QVMath.h"

namespace Quovane {
namespace MG3RectOps {

namespace {

bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The value the decoder writes for an empty rectangle.
const MG3Rect kEmpty(0, 1, -1, 0);

}  // namespace

QVStatusCode fromSize(int32_t x0, int32_t y0, int32_t width, int32_t height, MG3Rect &out) {
  if (width <= 0 || height <= 0) {
    out = kEmpty;
    return QV_STATUS_SUCCESS;
  }
  // The last pixel is included, hence the -1: x0 = 10 with width 5 ends at 14.
  const int64_t x1 = int64_t(x0) + width - 1, y1 = int64_t(y0) + height - 1;
  if (!fits(x1) || !fits(y1)) return QV_STATUS_MG3_COORDINATE_OVERFLOW;
  out = MG3Rect(x0, y0, int32_t(x1), int32_t(y1));
  return QV_STATUS_SUCCESS;
}

QVStatusCode offset(const MG3Rect &in, int32_t dx, int32_t dy, MG3Rect &out) {
  const int64_t x0 = int64_t(in.x0) + dx, y0 = int64_t(in.y0) + dy;
  const int64_t x1 = int64_t(in.x1) + dx, y1 = int64_t(in.y1) + dy;
  if (!fits(x0) || !fits(y0) || !fits(x1) || !fits(y1)) return QV_STATUS_MG3_COORDINATE_OVERFLOW;
  out = MG3Rect(int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1));
  return QV_STATUS_SUCCESS;
}

bool isEmpty(const MG3Rect &r) { return r.x1 < r.x0 || r.y1 < r.y0; }

bool intersects(const MG3Rect &a, const MG3Rect &b) {
  if (isEmpty(a) || isEmpty(b)) return false;
  // Sharing a single column is enough: 0 to 4 and 4 to 9 give 4 <= 4.
  return std::max(a.x0, b.x0) <= std::min(a.x1, b.x1) && std::max(a.y0, b.y0) <= std::min(a.y1, b.y1);
}

MG3Rect intersection(const MG3Rect &a, const MG3Rect &b) {
  // Rectangles apart give crossed corners, which isEmpty() recognises: 0 to 4 and 6 to 9 give x0 =
  // 6, x1 = 4.
  return MG3Rect(std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1));
}

bool contains(const MG3Rect &outer, const MG3Rect &inner) {
  if (isEmpty(outer) || isEmpty(inner)) return false;
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

MG3Rect clampToOrigin(const MG3Rect &r) {
  return MG3Rect(std::max(r.x0, 0), std::max(r.y0, 0), std::max(r.x1, 0), std::max(r.y1, 0));
}

QVStatusCode sizeAtLevel(const MG3Rect &r, int32_t level, int32_t &width, int32_t &height) {
  if (isEmpty(r)) return QV_STATUS_MG3_BAD_REQUEST;
  const int64_t w = r.width(), h = r.height();
  // The range check comes before the casts, since a width can reach 2^32; the shifts below run
  // only once both sizes have passed.
  if (!fits(w) || !fits(h) || QVMath::shiftOverflows(int32_t(w), level) || QVMath::shiftOverflows(int32_t(h), level))
    return QV_STATUS_MG3_COORDINATE_OVERFLOW;
  width = QVMath::shiftCeil(int32_t(w), level);
  height = QVMath::shiftCeil(int32_t(h), level);
  return QV_STATUS_SUCCESS;
}

}  // namespace MG3RectOps
}  // namespace Quovane

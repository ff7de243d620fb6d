// Operations on MG3 rectangles for the decoder's bookkeeping: one made from a corner and a size, one
// moved by an offset, the overlap of two, overlap and containment tests, the clamp to non-negative coordinates, and the
// size of a rectangle at another resolution level.
#pragma once

#include <cstdint>

#include "QVStatus.h"
#include "mg3/container/MG3Rect.h"

namespace Quovane {
namespace MG3RectOps {

// The rectangle of width x height pixels whose first pixel is (x0, y0); a width or height of 0 or less
// gives an empty one. QV_STATUS_MG3_COORDINATE_OVERFLOW when its last column or row leaves 32 bits.
QVStatusCode fromSize(int32_t x0, int32_t y0, int32_t width, int32_t height, MG3Rect &out);
// The rectangle moved by (dx, dy); QV_STATUS_MG3_COORDINATE_OVERFLOW when a corner leaves 32 bits.
QVStatusCode offset(const MG3Rect &in, int32_t dx, int32_t dy, MG3Rect &out);

bool isEmpty(const MG3Rect &r);
// An empty rectangle meets nothing and lies in nothing.
bool intersects(const MG3Rect &a, const MG3Rect &b);
bool contains(const MG3Rect &outer, const MG3Rect &inner);
// The pixels both hold; an empty rectangle when they do not meet.
MG3Rect intersection(const MG3Rect &a, const MG3Rect &b);
// Negative coordinates become 0.
MG3Rect clampToOrigin(const MG3Rect &r);

// The rectangle's width and height at `level` levels below it (above it when negative), each rounded
// up; QV_STATUS_MG3_COORDINATE_OVERFLOW when an enlargement leaves 32 bits, QV_STATUS_MG3_BAD_REQUEST
// for an empty rectangle.
QVStatusCode sizeAtLevel(const MG3Rect &r, int32_t level, int32_t &width, int32_t &height);

}  // namespace MG3RectOps
}  // namespace Quovane

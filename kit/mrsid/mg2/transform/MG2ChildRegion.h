// The region of a child subband that the 9/7 synthesis of a parent region needs: the supports of the
// 7-tap low-pass and 9-tap high-pass filters, widened to at least five samples and clamped to the
// child band.
#pragma once

#include <cstdint>

#include "mg2/format/MG2Rect.h"

namespace Quovane {

// Floor and ceiling of value / 2 for either sign.
inline int64_t mg2FloorHalf(int64_t value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }
inline int64_t mg2CeilHalf(int64_t value) { return -mg2FloorHalf(-value); }

// The child on the high-pass side of a direction when its flag is set. Empty when the child band has
// no samples in a direction.
MG2Rect mg2ChildRegion(const MG2Rect &region, int64_t parentWidth, int64_t parentHeight, bool xHigh, bool yHigh);

}  // namespace Quovane

/*
 * Compares the regions, strides and row bounds of paired low-pass and high-pass inputs, and throws
 * a status naming the property that differs; a matching pair returns silently.
 */
#include "mg2/transform/MG2SynthesisChecks.h"

#include "QVUtilException.h"
#include "mg2/transform/MG2Subband.h"

namespace Quovane {

namespace MG2SynthesisChecks {

void checkSide(const MG2Subband &low, const MG2Subband &high, bool xHigh) {
  const MG2Rect &a = low.getRegion(), &b = high.getRegion();
  // Both edges are compared, not just the width: columns 0 to 8 against 2 to 10 are equally wide
  // and still fail.
  if (a.left != b.left || a.right != b.right) {
    throw QVUtilException(xHigh ? QV_STATUS_MG2_BUFFER_MISMATCH_HIGH_COLUMNS
                                : QV_STATUS_MG2_BUFFER_MISMATCH_LOW_COLUMNS);
  }
  // A high-pass side of no samples has no rows to lay out.
  if (high.holdsSamples() && low.getStride() != high.getStride()) {
    throw QVUtilException(xHigh ? QV_STATUS_MG2_BUFFER_MISMATCH_HIGH_STRIDE : QV_STATUS_MG2_BUFFER_MISMATCH_LOW_STRIDE);
  }
}

void checkHalves(const MG2LiftedSignal &low, const MG2LiftedSignal &high) {
  if (low.first != high.first || low.last != high.last) throw QVUtilException(QV_STATUS_MG2_BUFFER_MISMATCH_ROW_HEIGHT);
}

}  // namespace MG2SynthesisChecks

}  // namespace Quovane

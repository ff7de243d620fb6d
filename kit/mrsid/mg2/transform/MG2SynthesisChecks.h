// What the synthesis of a subband node requires of its inputs: the two children on one side of the x
// split cover the same columns with the same row stride (the high-pass child has none when it holds
// no samples), and the two column-synthesised halves the
// same rows. The tree builds its nodes so that all of them hold; a failure means a damaged tree.
#pragma once

#include "mg2/transform/MG2Synthesis97.h"

namespace Quovane {

class MG2Subband;

namespace MG2SynthesisChecks {

// The low-pass (y-low) and high-pass (y-high) child of the x-low side, or of the x-high side when
// xHigh is set. QVUtilException: QV_STATUS_MG2_BUFFER_MISMATCH_LOW_COLUMNS or _LOW_STRIDE for the
// x-low side, QV_STATUS_MG2_BUFFER_MISMATCH_HIGH_COLUMNS or _HIGH_STRIDE for the x-high side.
void checkSide(const MG2Subband &low, const MG2Subband &high, bool xHigh);

// The lifted columns of the x-low and the x-high side, which the row pass reads row by row.
// QVUtilException with QV_STATUS_MG2_BUFFER_MISMATCH_ROW_HEIGHT when they hold other rows.
void checkHalves(const MG2LiftedSignal &low, const MG2LiftedSignal &high);

}  // namespace MG2SynthesisChecks

}  // namespace Quovane

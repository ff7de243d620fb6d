// Builds the run mask of a merge: the columns, row by row over the common area of two windows, whose
// source pixel (whole-pixel methods, both bands -1) or source sample (per-band methods) replaces the
// destination's.
#pragma once

#include "QVStatus.h"

#include <cstdint>

namespace Quovane {

class QVIPixel;
class QVIRasterBuffer;
class QVIRunMask;

// QV_STATUS_OUT_OF_RANGE for a method, data type or band combination no rule handles, and for a missing
// no-data pixel where the method needs one; QV_STATUS_OUT_OF_MEMORY when the mask cannot be allocated.
QVStatusCode buildMergeMask(int32_t method, double magnification, const QVIRasterBuffer &destination,
                            int32_t destinationBand, const QVIRasterBuffer &source, int32_t sourceBand,
                            const QVIPixel *noData, QVIRunMask &mask);

}  // namespace Quovane

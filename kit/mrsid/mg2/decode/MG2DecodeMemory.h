// What the strip decoder holds in memory while it decodes one strip: a float per band for every sample
// of every node of the strip's subband tree, the leaves that the code blocks fill and the inner nodes
// that the synthesis makes on its way to the strip's own samples, and the synthesis's column buffers.
#pragma once

#include <cstdint>

#include "mg2/format/MG2Rect.h"

namespace Quovane {

class MG2DBInfo;

// Bytes for the first strip of `rect` (inclusive, at stored level `level`, clipped to the image there
// as the decoder clips it) in strips of `stripHeight` rows; 0 when nothing of it lies in the image.
double mg2StripDecodeBytes(const MG2DBInfo &database, const MG2Rect &rect, int32_t level, uint32_t stripHeight);

}  // namespace Quovane

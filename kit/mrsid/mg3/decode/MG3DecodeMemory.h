// What the decoder tool holds in memory while it decodes a scene: the strip cache (a subblock row of
// every subband over the columns the pipe asks for), the pipe's rows at each level, the rows handed out
// and one subblock decoded whole.
#pragma once

#include <cstdint>

#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

// Bytes for a scene `columns` wide at its decode level, whatever its rows.
double mg3DecodeBytes(const MG3ImageInfo &info, int64_t columns);

}  // namespace Quovane

// What the decoder tool holds in memory while it decodes a scene: the strip cache (a subblock row of
// every subband over the columns the pipe asks for), the pipe's rows at each level, the rows handed out
// and one subblock decoded whole; with workers, also the strips decoded ahead, the rows of the row jobs
// and each worker's subblock.
#pragma once

#include <cstdint>

#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

// Bytes for a scene `columns` wide at its decode level, whatever its rows, decoded on a pool of
// `threads` decoding threads (1: the serial path).
double mg3DecodeBytes(const MG3ImageInfo &info, int64_t columns, uint32_t threads);

}  // namespace Quovane

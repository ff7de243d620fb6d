// Makes the subblock iterator of a planeset's subblock order code.
#pragma once

#include <cstdint>

#include "mg3/ordering/MG3SubblockIter.h"

namespace Quovane {

// The iterator of a planeset's order code, owned by the caller: the pipe order, or subband after subband
// (the band-major order); null for any other code (or out of memory).
MG3SubblockIter *makeSubblockIter(int32_t orderCode);

}  // namespace Quovane

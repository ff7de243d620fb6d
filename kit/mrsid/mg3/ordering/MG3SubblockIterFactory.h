// Makes the subblock iterator of a planeset's subblock order code.
#pragma once

#include <cstdint>

#include "mg3/ordering/MG3SubblockIter.h"

namespace Quovane {

// The iterator of a planeset's order code, owned by the caller: the pipe order, or subband after subband
// (the band-major order); null for any other code. Memory that runs out throws std::bad_alloc, for the
// stage's guard to answer: a null would read as an order that the planeset does not have.
MG3SubblockIter *makeSubblockIter(int32_t orderCode);

}  // namespace Quovane

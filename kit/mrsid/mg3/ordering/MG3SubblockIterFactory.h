// Makes the subblock iterator of a planeset's subblock order code.
#pragma once

#include <cstdint>
#include <memory>

#include "QVStatus.h"

#include "mg3/ordering/MG3SubblockIter.h"

namespace Quovane {

// The iterator of a planeset's order code: the pipe order, or subband after subband (the band-major
// order); QV_STATUS_MG3_BAD_REQUEST for any other code, QV_STATUS_MG3_OUT_OF_MEMORY.
QVStatusCode makeSubblockIter(int32_t orderCode, std::unique_ptr<MG3SubblockIter> &out);

}  // namespace Quovane

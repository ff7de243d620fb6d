// Where a run of zero bytes in a stream ends. The run is read forward in pieces that grow as it goes on,
// so that a short run costs its own bytes and no more, and over the holes the stream knows of (zero bytes
// a sparse file does not store), so that a long one costs the bytes the file stores.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QVIOStreamInf.h"
#include "QVStatus.h"

namespace Quovane {
namespace DBZeroRun {

// The zero bytes the bytes begin with.
size_t leadingZeros(const uint8_t *bytes, size_t size);

// From `from` to `limit`: the position of the first byte that is not zero, or limit when there is none.
// The stream's position is left anywhere in between. A read that falls short before limit gives the
// stream's error status, or QV_STATUS_MG3_READ_FAILED where that says success.
QVStatusCode findEnd(QVIOStreamInf &stream, int64_t from, int64_t limit, int64_t &end);

}  // namespace DBZeroRun
}  // namespace Quovane

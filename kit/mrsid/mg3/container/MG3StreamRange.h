// Where a payload lies in its stream: the start (the stream's position) and the byte count, with the
// all-ones length taken as "to the end of the stream". Payload readers bound their reads with it.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"
#include "QVStatus.h"

namespace Quovane {
namespace MG3StreamRange {

// The bytes from the stream's position to its end; the position is restored. QV_STATUS_MG3_READ_FAILED
// when a tell or seek fails.
QVStatusCode remaining(QVIOStreamInf &stream, int64_t &bytes);
// Success when at least `bytes` bytes follow the stream's position; QV_STATUS_MG3_READ_FAILED when fewer
// do (the read would come up short) or a tell or seek fails. Readers call it before they allocate for a
// length from the file.
QVStatusCode holds(QVIOStreamInf &stream, uint64_t bytes);
// start = the stream's position; length = payloadLength, or the bytes to the end when it is -1. A negative
// length other than -1, or one whose end does not fit 64 bits, is QV_STATUS_MG3_INCONSISTENT_DATA.
QVStatusCode payload(QVIOStreamInf &stream, int64_t payloadLength, int64_t &start, int64_t &length);

}  // namespace MG3StreamRange
}  // namespace Quovane

/*
 * Measures what is left of a stream and turns a stored payload length into a start and a byte
 * count. The other two functions rely on remaining(), which seeks to the end and back.
 */
#include "mg3/container/MG3StreamRange.h"

#include <limits>

namespace Quovane {
namespace MG3StreamRange {

QVStatusCode remaining(QVIOStreamInf &stream, int64_t &bytes) {
  const int64_t here = stream.tell();
  if (here < 0 || stream.seek(0, QV_SEEK_FROM_END) != QV_STATUS_SUCCESS) return QV_STATUS_MG3_READ_FAILED;
  const int64_t end = stream.tell();
  // The seek back comes before the test of end, so that a failed tell still restores the position.
  if (stream.seek(here, QV_SEEK_FROM_START) != QV_STATUS_SUCCESS || end < 0) return QV_STATUS_MG3_READ_FAILED;
  bytes = end > here ? end - here : 0;
  return QV_STATUS_SUCCESS;
}

QVStatusCode holds(QVIOStreamInf &stream, uint64_t bytes) {
  int64_t available;
  const QVStatusCode status = remaining(stream, available);
  if (status != QV_STATUS_SUCCESS) return status;
  return bytes <= static_cast<uint64_t>(available) ? QV_STATUS_SUCCESS : QV_STATUS_MG3_READ_FAILED;
}

QVStatusCode payload(QVIOStreamInf &stream, int64_t payloadLength, int64_t &start, int64_t &length) {
  start = stream.tell();
  if (start < 0) return QV_STATUS_MG3_READ_FAILED;
  if (payloadLength == -1) return remaining(stream, length);
  // Subtracting start keeps the test itself from overflowing. The stream's end is not consulted
  // here.
  if (payloadLength < 0 || payloadLength > std::numeric_limits<int64_t>::max() - start)
    return QV_STATUS_MG3_INCONSISTENT_DATA;
  length = payloadLength;
  return QV_STATUS_SUCCESS;
}

}  // namespace MG3StreamRange
}  // namespace Quovane

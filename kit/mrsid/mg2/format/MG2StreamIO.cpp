/*
 * Wraps the stream's calls so that callers get a plain yes or no for a whole transfer, with the
 * integer forms built on readExact and writeExact.
 */
#include "mg2/format/MG2StreamIO.h"

#include <cstdint>

#include "QVByteOrder.h"

namespace Quovane {
namespace MG2StreamIO {

bool readExact(QVIOStreamInf &stream, void *buffer, uint32_t count) {
  // A count of zero succeeds without touching the stream or the buffer pointer.
  return count == 0 || stream.read(buffer, count) == count;
}

bool readUint32(QVIOStreamInf &stream, uint32_t &value) {
  uint8_t bytes[4];
  if (!readExact(stream, bytes, 4)) return false;
  value = getUint32(bytes, true);
  return true;
}

bool readUint32s(QVIOStreamInf &stream, uint32_t *values, uint32_t count) {
  // Keeps count * 4 from wrapping in 32 bits, which would read too few bytes and still report
  // success.
  if (count > UINT32_MAX / 4) return false;
  if (!readExact(stream, values, count * 4)) return false;
  uint8_t *bytes = reinterpret_cast<uint8_t *>(values);
  // Converts in place: each value is taken from its own four bytes before they are overwritten.
  for (uint32_t i = 0; i < count; ++i) values[i] = getUint32(bytes + 4 * i, true);
  return true;
}

bool writeExact(QVIOStreamInf &stream, const void *data, uint32_t count) {
  return count == 0 || stream.write(data, count) == count;
}

bool writeUint32(QVIOStreamInf &stream, uint32_t value) {
  uint8_t bytes[4];
  putUint32(bytes, value, true);
  return writeExact(stream, bytes, 4);
}

bool seekTo(QVIOStreamInf &stream, uint64_t position) {
  // A larger position would turn negative in the signed argument of seek.
  if (position > static_cast<uint64_t>(INT64_MAX)) return false;
  return stream.seek(static_cast<int64_t>(position), QV_SEEK_FROM_START) == QV_STATUS_SUCCESS;
}

}  // namespace MG2StreamIO
}  // namespace Quovane

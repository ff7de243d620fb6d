/*
 * Decodes a packed integer byte by byte, for the cases that the one or two byte short cut in parse
 * does not settle.
 */
#include "mg3/planes/MG3PackedInteger.h"

namespace Quovane {

QVStatusCode MG3PackedInteger::parseLong(const uint8_t *bytes, size_t available, bool longForm) {
  if (available == 0) return QV_STATUS_MG3_INCONSISTENT_DATA;
  const uint8_t first = bytes[0];
  present = first & 0x80;
  raw = first & 0x40;
  value = first & 0x1F;
  size = 1;
  bool more = first & 0x20;
  unsigned shift = 5;
  while (more) {
    // Three bytes have given 5 + 7 + 7 = 19 bits, so shift is 19 here and the last eight bits
    // bring the total to 27.
    if (!longForm && size == 3) {
      // The fourth byte of the short form carries eight value bits and never continues.
      if (available < 4) return QV_STATUS_MG3_INCONSISTENT_DATA;
      value |= uint64_t(bytes[3]) << shift;
      size = 4;
      return QV_STATUS_SUCCESS;
    }
    if (longForm && size == kMaxBytes) return QV_STATUS_MG3_INVALID_STATE;
    if (size >= available) return QV_STATUS_MG3_INCONSISTENT_DATA;
    const uint8_t b = bytes[size++];
    value |= uint64_t(b & 0x7F) << shift;
    shift += 7;
    more = b & 0x80;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane

// The packed integer that starts every plane descriptor: a first byte with the present, raw and continue
// bits and five value bits, then continuation bytes. The short form holds at most 27 bits in four bytes;
// the long form 7 bits a byte, least significant group first, in at most eight bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QVStatus.h"

namespace Quovane {

struct MG3PackedInteger {
  static const unsigned kMaxBytes = 8;

  bool present = false;
  bool raw = false;
  uint64_t value = 0;
  unsigned size = 0;  // bytes taken

  // Parses the integer at bytes[0], of which `available` are readable. QV_STATUS_MG3_INVALID_STATE for a
  // long form that still continues after eight bytes; QV_STATUS_MG3_INCONSISTENT_DATA when the integer
  // runs past the available bytes.
  QVStatusCode parse(const uint8_t *bytes, size_t available, bool longForm) {
    // A scan parses millions, nearly all of one or two bytes; the rest take the general way.
    if (available == 0) return parseLong(bytes, available, longForm);
    const bool two = bytes[0] & 0x20;
    if (two && (available < 2 || bytes[1] & 0x80)) return parseLong(bytes, available, longForm);
    present = bytes[0] & 0x80;
    raw = bytes[0] & 0x40;
    value = two ? (bytes[0] & 0x1Fu) | (bytes[1] & 0x7Fu) << 5 : bytes[0] & 0x1Fu;
    size = two ? 2 : 1;
    return QV_STATUS_SUCCESS;
  }

 private:
  QVStatusCode parseLong(const uint8_t *bytes, size_t available, bool longForm);
};

}  // namespace Quovane

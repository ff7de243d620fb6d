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
    if (available > 0 && (available > 1 || !(bytes[0] & 0x20)) && parseShort(bytes)) return QV_STATUS_SUCCESS;
    return parseLong(bytes, available, longForm);
  }
  // The integer at bytes[0] when it takes one byte or two, of which two are readable when it continues;
  // false (nothing parsed) for a longer one. Either form. Reads no byte past the integer's own.
  bool parseShort(const uint8_t *bytes) {
    // The bytes are read once into locals: a store to a field could otherwise alias them.
    const uint8_t lead = bytes[0];
    const uint8_t next = lead & 0x20 ? bytes[1] : 0;
    if (next & 0x80) return false;
    present = lead & 0x80;
    raw = lead & 0x40;
    value = (lead & 0x1Fu) | (next & 0x7Fu) << 5;
    size = lead & 0x20 ? 2 : 1;
    return true;
  }

 private:
  QVStatusCode parseLong(const uint8_t *bytes, size_t available, bool longForm);
};

}  // namespace Quovane

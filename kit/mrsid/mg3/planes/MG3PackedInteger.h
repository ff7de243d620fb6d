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
    if (available >= 2 ? parseShort(bytes) : available == 1 && parseOne(bytes[0])) return QV_STATUS_SUCCESS;
    return parseLong(bytes, available, longForm);
  }
  // The integer at bytes[0] when it takes one byte or two, of which two are readable; false (nothing
  // parsed) for a longer one. Either form.
  bool parseShort(const uint8_t *bytes) {
    // The bytes are read once into locals: a store to a field could otherwise alias them.
    const uint8_t lead = bytes[0], next = bytes[1];
    if (lead & 0x20 && next & 0x80) return false;
    present = lead & 0x80;
    raw = lead & 0x40;
    value = lead & 0x20 ? (lead & 0x1Fu) | (next & 0x7Fu) << 5 : lead & 0x1Fu;
    size = lead & 0x20 ? 2 : 1;
    return true;
  }

 private:
  bool parseOne(uint8_t lead) {
    if (lead & 0x20) return false;
    present = lead & 0x80;
    raw = lead & 0x40;
    value = lead & 0x1Fu;
    size = 1;
    return true;
  }
  QVStatusCode parseLong(const uint8_t *bytes, size_t available, bool longForm);
};

}  // namespace Quovane

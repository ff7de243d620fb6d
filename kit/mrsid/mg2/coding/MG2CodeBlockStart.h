// Where the symbols of a code block begin: after its FF A3 marker at the first data byte, of which a
// stuffed FF 00 counts as one FF, unless an FF and another byte mark the block as empty.
#pragma once

#include <cstdint>

#include "QVUtilException.h"
#include "mg2/coding/MG2BlockState.h"
#include "mg2/format/MG2Format.h"

namespace Quovane {

inline bool mg2HasCodeBlockMarker(const uint8_t *data, uint32_t size) {
  return size >= 2 && data[0] == MG2Format::kMarkerLead && data[1] == MG2Format::kCodeBlockMarker;
}

// The state before the first symbol of a code block that begins with its marker; false for an empty
// code block. Raises QVUtilException with QV_STATUS_MG2_READ_FAILED for fewer than four bytes.
inline bool mg2CodeBlockStart(const uint8_t *data, uint32_t size, MG2BlockState &start) {
  if (size < 4) throw QVUtilException(QV_STATUS_MG2_READ_FAILED);
  const bool lead = data[2] == MG2Format::kMarkerLead;
  if (lead && data[3] != 0) return false;
  start = MG2BlockState{lead ? 4u : 3u, data[2], 0, 0};
  return true;
}

}  // namespace Quovane

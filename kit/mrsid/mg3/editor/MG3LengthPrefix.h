// The Metadata packet payload of an edited item: the item's bytes behind their 4-byte big-endian
// length, staged in memory because the length comes first.
#pragma once

#include <memory>

#include "QVIOStreamInf.h"
#include "QVStatus.h"
#include "mg3/database/MG3MemoryStream.h"

namespace Quovane {

// Writes the length of what was staged (the staged stream's position) and then that many staged bytes
// from their start into the output. QV_STATUS_MG3_WRITE_FAILED when the length exceeds 2^32 - 1 or
// cannot be written.
QVStatusCode mg3WriteLengthPrefixed(QVIOStreamInf &staged, QVIOStreamInf &output);

// Lets body write the item's bytes: straight into the output without a prefix, else into a new memory
// stream whose bytes are then written behind their length.
template <typename Body>
QVStatusCode mg3WriteItemPayload(bool prefixed, QVIOStreamInf &output, Body body) {
  if (!prefixed) return body(output);
  std::unique_ptr<QVIOStreamInf> staged(mg3NewMemoryStream());
  if (!staged) return QV_STATUS_MG3_OUT_OF_MEMORY;
  const QVStatusCode status = body(*staged);
  return status != QV_STATUS_SUCCESS ? status : mg3WriteLengthPrefixed(*staged, output);
}

}  // namespace Quovane

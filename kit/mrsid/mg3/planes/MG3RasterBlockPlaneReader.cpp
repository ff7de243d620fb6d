#include "mg3/planes/MG3RasterBlockPlaneReader.h"

namespace Quovane {

QVStatusCode MG3RasterBlockPlaneReader::scan(MG3FilePlaneStore &store) {
  MG3StreamBuffer &slot = *slots_[0];
  slot.seek(dataStart());
  uint8_t raw[8];
  QVStatusCode status = checkExtent(dataStart(), sizeof raw, MG3Shortfall::kBlockCount);
  if (status == QV_STATUS_SUCCESS) status = slot.read(*stream_, raw, sizeof raw);
  if (status != QV_STATUS_SUCCESS) return status;
  uint64_t blocks = 0;
  for (uint8_t b : raw) blocks = blocks << 8 | b;
  // Each block takes bytes of the file, so a count beyond them ends at the stream's end with a failure.
  for (uint64_t i = 0; i < blocks && status == QV_STATUS_SUCCESS; ++i) status = scanBlock(store, slot.position());
  return status;
}

QVStatusCode MG3RasterBlockPlaneReader::seekToSubblock(const MG3PlaneID &, uint64_t, uint64_t, uint32_t, MG3PlaneID &,
                                                       uint64_t &, uint64_t &) {
  return QV_STATUS_MG3_UNSUPPORTED_PLANE_READER;
}

}  // namespace Quovane

// Reads a raster-block planeset (layout 3): a 64-bit block count, then that many data-first planesets one
// after another, each covering every subblock. A subblock's planes are read from the first block that
// stores any of them.
#pragma once

#include "mg3/planes/MG3DataFirstPlaneReader.h"

namespace Quovane {

class MG3RasterBlockPlaneReader : public MG3DataFirstPlaneReader {
 public:
  // Always with stream buffers.
  MG3RasterBlockPlaneReader(const MG3ImageInfo &info, const MG3PlanesetPacket &packet, QVIOStreamInf *stream,
                            bool hasPlaneValues, bool keepOpen)
      : MG3DataFirstPlaneReader(info, packet, stream, hasPlaneValues, keepOpen, true) {}

  QVStatusCode scan(MG3FilePlaneStore &store) override;
  // A row's subblocks may take their planes from different blocks.
  bool readsAlongRows() const override { return false; }
  // QV_STATUS_MG3_UNSUPPORTED_PLANE_READER: rows are not walked in this layout.
  QVStatusCode seekToSubblock(const MG3PlaneID &found, uint64_t descriptorPosition, uint64_t dataPosition,
                              uint32_t wanted, MG3PlaneID &id, uint64_t &first, uint64_t &second) override;
};

}  // namespace Quovane

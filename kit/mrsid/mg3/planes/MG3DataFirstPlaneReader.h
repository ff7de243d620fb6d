// Reads a data-first planeset (layout 2): the descriptor table's offset, the data area (each stored plane's
// 16-bit value and data in storage order), then the table of packed integers. Slot 0 walks the table; with
// stream buffers slot s + 1 serves the data of subband s. All planes of a subblock are contiguous, so one
// read fetches them. Rows of subblocks can be read forward, which the MSP tables rely on.
#pragma once

#include "mg3/planes/MG3FilePlaneReader.h"

namespace Quovane {

class MG3DataFirstPlaneReader : public MG3FilePlaneReader {
 public:
  MG3DataFirstPlaneReader(const MG3ImageInfo &info, const MG3PlanesetPacket &packet, QVIOStreamInf *stream,
                          bool hasPlaneValues, bool keepOpen, bool useStreamBuffers);

  QVStatusCode readPlanes(const MG3PlaneID &first, uint64_t firstPosition, uint64_t secondPosition,
                          MG3PlaneDesc *records) override;
  QVStatusCode scan(MG3FilePlaneStore &store) override;
  bool readsFromFirstPosition() const override { return true; }
  bool readsAlongRows() const override { return true; }
  QVStatusCode seekToSubblock(const MG3PlaneID &found, uint64_t descriptorPosition, uint64_t dataPosition,
                              uint32_t wanted, MG3PlaneID &id, uint64_t &first, uint64_t &second) override;

 protected:
  // Scans the data-first planeset that starts at `start`; slot 0 then stands just past its table.
  QVStatusCode scanBlock(MG3FilePlaneStore &store, uint64_t start);

 private:
  MG3StreamBuffer &dataSlotFor(uint8_t subband) { return *slots_[slots_.size() > 2 ? 1u + subband : 1u]; }
};

}  // namespace Quovane

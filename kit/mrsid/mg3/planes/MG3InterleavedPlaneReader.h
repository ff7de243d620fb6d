// Reads an interleaved planeset (layout 0): descriptors in storage order, each stored plane's 16-bit value
// and data right after its descriptor. With stream buffers, one slot per subband (slot 0 also scans).
#pragma once

#include "mg3/planes/MG3FilePlaneReader.h"

namespace Quovane {

class MG3InterleavedPlaneReader : public MG3FilePlaneReader {
 public:
  MG3InterleavedPlaneReader(const MG3ImageInfo &info, const MG3PlanesetPacket &packet, QVIOStreamInf *stream,
                            bool hasPlaneValues, bool keepOpen, bool useStreamBuffers);

  QVStatusCode readPlanes(const MG3PlaneID &first, uint64_t firstPosition, uint64_t secondPosition,
                          MG3PlaneDesc *records) override;
  QVStatusCode scan(MG3FilePlaneStore &store) override;
  // The planes follow their descriptors, so the descriptor's position is enough: it is both of a
  // subblock's MSP positions.
  bool readsFromFirstPosition() const override { return false; }
  bool readsAlongRows() const override { return true; }
  // Reads forward through the row's descriptors in the slot of the subband, skipping their planes; the
  // data position is not used, and both positions found are the descriptor's.
  QVStatusCode seekToSubblock(const MG3PlaneID &found, uint64_t descriptorPosition, uint64_t dataPosition,
                              uint32_t wanted, MG3PlaneID &id, uint64_t &first, uint64_t &second) override;

 private:
  MG3StreamBuffer &slotFor(uint8_t subband) { return *slots_[slots_.size() > 1 ? subband : 0]; }
};

}  // namespace Quovane

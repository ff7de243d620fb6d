// What a plane store needs of a planeset reader: one scan that reports where every subblock's first
// stored plane lies, reading the planes of one subblock from there, and (for the partial MSP table) reading
// forward along a row of subblocks. Plane data handed out is borrowed from the reader.
#pragma once

#include <cstdint>

#include "QVStatus.h"
#include "mg3/planes/MG3MSPEntry.h"
#include "mg3/planes/MG3PlaneDesc.h"
#include "mg3/planes/MG3PlaneID.h"

namespace Quovane {

class MG3FilePlaneStore;

class MG3PlaneReader {
 public:
  virtual ~MG3PlaneReader() = default;

  // Fills the records (band x planes per band + plane) of every plane stored for the subblock of first,
  // whose first stored plane is first at the MSP positions. The bytes stay valid until the next call.
  virtual QVStatusCode readPlanes(const MG3PlaneID &first, uint64_t firstPosition, uint64_t secondPosition,
                                  MG3PlaneDesc *records) = 0;
  // Walks the whole planeset from the start of its data, inserting every subblock's first stored plane into
  // the store.
  virtual QVStatusCode scan(MG3FilePlaneStore &store) = 0;
  // From the stored plane found (at its descriptor and data positions), reads forward along its row of
  // subblocks to the first stored plane of subblock wanted. Both positions 0 when the row ends first.
  virtual QVStatusCode seekToSubblock(const MG3PlaneID &found, uint64_t descriptorPosition, uint64_t dataPosition,
                                      uint32_t wanted, MG3PlaneID &id, uint64_t &first, uint64_t &second) = 0;
  virtual QVStatusCode openStream() = 0;
  // Leaves the stream open when it is to stay open between uses.
  virtual QVStatusCode closeStream() = 0;
  // The stream's length as the first openStream measured it; 0 before.
  virtual uint64_t getStreamLength() const = 0;
  // Whether readPlanes needs the first of the MSP positions; without it, a table need not keep them.
  virtual bool readsFromFirstPosition() const = 0;
  // Whether seekToSubblock serves: a table may then keep fewer entries than one a subblock.
  virtual bool readsAlongRows() const = 0;

  MG3MSPCache &getMSPCache() { return cache_; }

 private:
  MG3MSPCache cache_;
};

}  // namespace Quovane

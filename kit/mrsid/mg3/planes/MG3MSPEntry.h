// Where the first stored plane of a subblock lies in the file, as the plane reader defines the two
// positions (interleaved: its descriptor's, both; data-first: its data's and its descriptor's), and
// which band and plane it is. Entries come from a pool of fixed chunks and are freed with the pool.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mg3/planes/MG3PlaneID.h"

namespace Quovane {

struct MG3MSPEntry {
  uint64_t first = 0;
  uint64_t second = 0;
  uint16_t band = 0;
  uint8_t plane = 0;
};

class MG3MSPEntryPool {
 public:
  static const unsigned kChunkEntries = 1024;

  MG3MSPEntryPool() = default;
  MG3MSPEntryPool(const MG3MSPEntryPool &) = delete;
  MG3MSPEntryPool &operator=(const MG3MSPEntryPool &) = delete;

  // A zeroed entry, or null when a new chunk cannot be allocated.
  MG3MSPEntry *allocate();
  uint64_t size() const { return count_; }
  // Bytes held by the chunks.
  uint64_t bytes() const { return uint64_t(chunks_.size()) * sizeof(Chunk); }

 private:
  struct Chunk {
    MG3MSPEntry entries[kChunkEntries];
  };
  std::vector<std::unique_ptr<Chunk>> chunks_;
  unsigned usedInLast_ = kChunkEntries;
  uint64_t count_ = 0;
};

// One plane reader's memory of the last subblock an MSP table found by reading forward, so that walking a
// row of subblocks left to right reads every descriptor once.
struct MG3MSPCache {
  bool valid = false;
  uint8_t subband = 0;
  uint32_t subblock = 0;
  uint16_t band = 0;
  uint8_t plane = 0;
  uint64_t first = 0, second = 0;

  // The first stored plane found, and where it lies.
  void remember(const MG3PlaneID &found, uint64_t firstPosition, uint64_t secondPosition) {
    valid = true;
    subband = found.subband;
    subblock = found.subblock;
    band = found.band;
    plane = found.plane;
    first = firstPosition;
    second = secondPosition;
  }
  MG3PlaneID id() const { return MG3PlaneID(subband, subblock, band, plane); }
};

}  // namespace Quovane

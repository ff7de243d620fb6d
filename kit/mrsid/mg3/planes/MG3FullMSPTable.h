// The full MSP table: one entry for every subblock that has stored planes, the first insert winning.
// Entries are found through an open-addressing index keyed by subband and subblock, so memory follows the
// planes the file actually stores, not the subblock count its header claims. The index holds only the
// entries' numbers in the pool, four bytes a slot, since building it is part of every image's first read.
#pragma once

#include <memory>

#include "mg3/planes/MG3MSPEntry.h"
#include "mg3/planes/MG3MSPTable.h"

namespace Quovane {

class MG3FullMSPTable : public MG3MSPTable {
 public:
  explicit MG3FullMSPTable(const MG3ImageInfo &info) : MG3MSPTable(info) {}

  QVStatusCode insert(const MG3PlaneID &id, uint64_t first, uint64_t second) override;
  QVStatusCode lookup(const MG3PlaneID &wanted, MG3PlaneReader &reader, bool &found, MG3PlaneID &id, uint64_t &first,
                      uint64_t &second) override;
  bool hasEntry(uint8_t subband, uint32_t subblock) const override;

  uint64_t getEntryCount() const { return pool_.size(); }

 private:
  // The slot of the subblock's entry, or the empty slot where it belongs. A slot holds 1 + the entry's
  // number in the pool; 0 is empty.
  uint32_t *find(uint8_t subband, uint32_t subblock) const;
  bool grow();

  MG3MSPEntryPool pool_;
  std::unique_ptr<uint32_t[]> slots_;
  uint64_t capacity_ = 0;  // a power of two, or 0
  unsigned shift_ = 64;    // 64 - log2 of the capacity
};

}  // namespace Quovane

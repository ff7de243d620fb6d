// The full MSP table: one entry for every subblock that has stored planes, the first insert winning.
// Entries are found through an open-addressing index keyed by subband and subblock, so memory follows the
// planes the file actually stores, not the subblock count its header claims.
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
  struct Slot {
    uint64_t key;
    MG3MSPEntry *entry;
  };
  static uint64_t keyOf(uint8_t subband, uint32_t subblock) { return uint64_t(subband) << 32 | subblock; }
  Slot *find(uint64_t key) const;
  bool grow();

  MG3MSPEntryPool pool_;
  std::unique_ptr<Slot[]> slots_;
  uint64_t capacity_ = 0;  // a power of two, or 0
};

}  // namespace Quovane

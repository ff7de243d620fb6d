#include "mg3/planes/MG3FullMSPTable.h"

#include <new>

namespace Quovane {

uint32_t *MG3FullMSPTable::find(uint8_t subband, uint32_t subblock) const {
  const uint64_t key = uint64_t(subband) << 32 | subblock;
  const uint64_t mask = capacity_ - 1;
  // The top bits of the product depend on every bit of the key, so the same subblock index in different
  // subbands, and neighbouring subblocks, land apart; lower bits would let them share one probe run.
  for (uint64_t i = (key * 0x9E3779B97F4A7C15ull) >> shift_;; i = (i + 1) & mask) {
    uint32_t &slot = slots_[i];
    if (slot == 0) return &slot;
    const MG3MSPEntry &entry = pool_.at(slot - 1);
    if (entry.subblock == subblock && entry.subband == subband) return &slot;
  }
}

bool MG3FullMSPTable::grow() {
  const uint64_t capacity = capacity_ ? capacity_ * 2 : 1024;
  std::unique_ptr<uint32_t[]> slots(new (std::nothrow) uint32_t[capacity]());
  if (!slots) return false;
  slots_ = std::move(slots);
  capacity_ = capacity;
  shift_ = 64 - unsigned(__builtin_ctzll(capacity));
  for (uint64_t n = 0; n < pool_.size(); ++n) {
    const MG3MSPEntry &entry = pool_.at(n);
    *find(entry.subband, entry.subblock) = uint32_t(n + 1);
  }
  return true;
}

QVStatusCode MG3FullMSPTable::insert(const MG3PlaneID &id, uint64_t first, uint64_t second) {
  // Kept at most half full, so that every probe sequence meets an empty slot soon.
  if ((pool_.size() + 1) * 2 > capacity_ && !grow()) return QV_STATUS_MG3_OUT_OF_MEMORY;
  uint32_t *slot = find(id.subband, id.subblock);
  if (*slot) return QV_STATUS_SUCCESS;
  // A slot numbers its entry in 32 bits; that many entries would not fit in memory anyway.
  if (pool_.size() >= UINT32_MAX) return QV_STATUS_MG3_OUT_OF_MEMORY;
  MG3MSPEntry *entry = pool_.allocate();
  if (!entry) return QV_STATUS_MG3_OUT_OF_MEMORY;
  entry->first = first;
  entry->second = second;
  entry->subblock = id.subblock;
  entry->band = id.band;
  entry->plane = id.plane;
  entry->subband = id.subband;
  *slot = uint32_t(pool_.size());
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3FullMSPTable::lookup(const MG3PlaneID &wanted, MG3PlaneReader &, bool &found, MG3PlaneID &id,
                                     uint64_t &first, uint64_t &second) {
  found = false;
  if (!capacity_) return QV_STATUS_SUCCESS;
  const uint32_t slot = *find(wanted.subband, wanted.subblock);
  if (!slot) return QV_STATUS_SUCCESS;
  const MG3MSPEntry &entry = pool_.at(slot - 1);
  const MG3PlaneID candidate(wanted.subband, wanted.subblock, entry.band, entry.plane);
  if (!candidate.precedesOrEquals(wanted.band, wanted.plane)) return QV_STATUS_SUCCESS;
  found = true;
  id = candidate;
  first = entry.first;
  second = entry.second;
  return QV_STATUS_SUCCESS;
}

bool MG3FullMSPTable::hasEntry(uint8_t subband, uint32_t subblock) const {
  return capacity_ && *find(subband, subblock) != 0;
}

}  // namespace Quovane

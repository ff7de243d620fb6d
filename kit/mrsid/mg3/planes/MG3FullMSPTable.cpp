#include "mg3/planes/MG3FullMSPTable.h"

#include <new>

namespace Quovane {

namespace {

uint64_t hashOf(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }

}  // namespace

MG3FullMSPTable::Slot *MG3FullMSPTable::find(uint64_t key) const {
  const uint64_t mask = capacity_ - 1;
  for (uint64_t i = hashOf(key) >> 20 & mask;; i = (i + 1) & mask) {
    Slot &slot = slots_[i];
    if (!slot.entry || slot.key == key) return &slot;
  }
}

bool MG3FullMSPTable::grow() {
  const uint64_t capacity = capacity_ ? capacity_ * 2 : 1024;
  std::unique_ptr<Slot[]> old(new (std::nothrow) Slot[capacity]());
  if (!old) return false;
  old.swap(slots_);
  const uint64_t oldCapacity = capacity_;
  capacity_ = capacity;
  for (uint64_t i = 0; i < oldCapacity; ++i)
    if (old[i].entry) *find(old[i].key) = old[i];
  return true;
}

QVStatusCode MG3FullMSPTable::insert(const MG3PlaneID &id, uint64_t first, uint64_t second) {
  // Kept at most half full, so that every probe sequence meets an empty slot soon.
  if ((pool_.size() + 1) * 2 > capacity_ && !grow()) return QV_STATUS_MG3_OUT_OF_MEMORY;
  const uint64_t key = keyOf(id.subband, id.subblock);
  Slot *slot = find(key);
  if (slot->entry) return QV_STATUS_SUCCESS;
  MG3MSPEntry *entry = pool_.allocate();
  if (!entry) return QV_STATUS_MG3_OUT_OF_MEMORY;
  entry->first = first;
  entry->second = second;
  entry->band = id.band;
  entry->plane = id.plane;
  slot->key = key;
  slot->entry = entry;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3FullMSPTable::lookup(const MG3PlaneID &wanted, MG3PlaneReader &, bool &found, MG3PlaneID &id,
                                     uint64_t &first, uint64_t &second) {
  found = false;
  if (!capacity_) return QV_STATUS_SUCCESS;
  const MG3MSPEntry *entry = find(keyOf(wanted.subband, wanted.subblock))->entry;
  if (!entry) return QV_STATUS_SUCCESS;
  const MG3PlaneID candidate(wanted.subband, wanted.subblock, entry->band, entry->plane);
  if (!candidate.precedesOrEquals(wanted.band, wanted.plane)) return QV_STATUS_SUCCESS;
  found = true;
  id = candidate;
  first = entry->first;
  second = entry->second;
  return QV_STATUS_SUCCESS;
}

bool MG3FullMSPTable::hasEntry(uint8_t subband, uint32_t subblock) const {
  return capacity_ && find(keyOf(subband, subblock))->entry;
}

}  // namespace Quovane

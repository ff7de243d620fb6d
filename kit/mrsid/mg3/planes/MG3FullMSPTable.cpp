#include "mg3/planes/MG3FullMSPTable.h"

#include <new>

#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

namespace {

uint64_t keyOf(uint8_t subband, uint32_t subblock) { return uint64_t(subband) << 32 | subblock; }

}  // namespace

MG3FullMSPTable::Entry *MG3FullMSPTable::denseEntry(uint8_t subband, uint32_t subblock) const {
  if (!dense_ || subband >= info_.getSubbandCount() || !dense_[subband]) return nullptr;
  const MG3LevelEntry &level = info_.entry(subband);
  return subblock < uint64_t(level.rows) * level.columns ? &dense_[subband][subblock] : nullptr;
}

bool MG3FullMSPTable::tryDense(uint8_t subband) {
  const uint8_t subbands = info_.getSubbandCount();
  if (!dense_) {
    dense_.reset(new (std::nothrow) std::unique_ptr<Entry[], Free>[subbands]);
    decided_.reset(new (std::nothrow) bool[subbands]());
    if (!dense_ || !decided_) {
      dense_.reset();
      return false;
    }
  }
  decided_[subband] = true;
  const MG3LevelEntry &level = info_.entry(subband);
  const uint64_t count = uint64_t(level.rows) * level.columns;
  if (count == 0 || count > kDenseArrayBytes / sizeof(Entry) || count > denseLeft_) return true;
  // Zeroed pages fresh from the system are paid for only where an entry lands; without them the subband
  // is indexed instead.
  dense_[subband].reset(static_cast<Entry *>(std::calloc(count, sizeof(Entry))));
  if (dense_[subband]) denseLeft_ -= count;
  return true;
}

MG3FullMSPTable::Hashed *MG3FullMSPTable::hashedSlot(uint64_t key) const {
  const uint64_t mask = capacity_ - 1;
  // The top bits of the product depend on every bit of the key, so the same subblock index in different
  // subbands, and neighbouring subblocks, land apart; lower bits would let them share one probe run.
  for (uint64_t i = (key * 0x9E3779B97F4A7C15ull) >> shift_;; i = (i + 1) & mask) {
    Hashed &slot = hashed_[i];
    if (!slot.entry.present() || slot.key == key) return &slot;
  }
}

bool MG3FullMSPTable::growHashed() {
  const uint64_t capacity = capacity_ ? capacity_ * 2 : 1024;
  std::unique_ptr<Hashed[], Free> old(static_cast<Hashed *>(std::calloc(capacity, sizeof(Hashed))));
  if (!old) return false;
  old.swap(hashed_);
  const uint64_t oldCapacity = capacity_;
  capacity_ = capacity;
  shift_ = 64 - unsigned(__builtin_ctzll(capacity));
  for (uint64_t i = 0; i < oldCapacity; ++i)
    if (old[i].entry.present()) *hashedSlot(old[i].key) = old[i];
  return true;
}

const MG3FullMSPTable::Entry *MG3FullMSPTable::find(uint8_t subband, uint32_t subblock) const {
  if (const Entry *entry = denseEntry(subband, subblock)) return entry->present() ? entry : nullptr;
  if (!capacity_) return nullptr;
  const Hashed *slot = hashedSlot(keyOf(subband, subblock));
  return slot->entry.present() ? &slot->entry : nullptr;
}

QVStatusCode MG3FullMSPTable::insert(const MG3PlaneID &id, uint64_t first, uint64_t second) {
  if (first > kLargestPosition || second > kLargestPosition) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  if (id.subband < info_.getSubbandCount() && (!decided_ || !decided_[id.subband]) && !tryDense(id.subband))
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  Entry *entry = denseEntry(id.subband, id.subblock);
  if (!entry) {
    // Kept at most half full, so that every probe sequence meets an empty slot soon.
    if ((hashedCount_ + 1) * 2 > capacity_ && !growHashed()) return QV_STATUS_MG3_OUT_OF_MEMORY;
    Hashed *slot = hashedSlot(keyOf(id.subband, id.subblock));
    if (!slot->entry.present()) {
      slot->key = keyOf(id.subband, id.subblock);
      ++hashedCount_;
    }
    entry = &slot->entry;
  }
  if (entry->present()) return QV_STATUS_SUCCESS;
  entry->firstAndBand = first | uint64_t(id.band) << 48;
  entry->secondAndPlane = second | uint64_t(id.plane) << 48 | 1ull << 63;
  ++count_;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3FullMSPTable::lookup(const MG3PlaneID &wanted, MG3PlaneReader &, bool &found, MG3PlaneID &id,
                                     uint64_t &first, uint64_t &second) {
  found = false;
  const Entry *entry = find(wanted.subband, wanted.subblock);
  if (!entry) return QV_STATUS_SUCCESS;
  const MG3PlaneID candidate(wanted.subband, wanted.subblock, uint16_t(entry->firstAndBand >> 48),
                             uint8_t(entry->secondAndPlane >> 48));
  if (!candidate.precedesOrEquals(wanted.band, wanted.plane)) return QV_STATUS_SUCCESS;
  found = true;
  id = candidate;
  first = entry->firstAndBand & kLargestPosition;
  second = entry->secondAndPlane & kLargestPosition;
  return QV_STATUS_SUCCESS;
}

bool MG3FullMSPTable::hasEntry(uint8_t subband, uint32_t subblock) const { return find(subband, subblock) != nullptr; }

}  // namespace Quovane

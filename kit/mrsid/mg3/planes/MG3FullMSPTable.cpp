#include "mg3/planes/MG3FullMSPTable.h"

#include <new>

#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

namespace {

// A dense word: the second position, then 5 bits of plane, 8 of band, and the top bit for "there".
constexpr unsigned kPlaneShift = 48, kBandShift = 53;
constexpr uint64_t kThere = 1ull << 63;

uint64_t keyOf(uint8_t subband, uint32_t subblock) { return (uint64_t(subband) << 32 | subblock) + 1; }

}  // namespace

int64_t MG3FullMSPTable::denseIndex(uint8_t subband, uint32_t subblock) const {
  if (!dense_ || subband >= info_.getSubbandCount() || !dense_[subband].seconds) return -1;
  const MG3LevelEntry &level = info_.entry(subband);
  return subblock < uint64_t(level.rows) * level.columns ? int64_t(subblock) : -1;
}

bool MG3FullMSPTable::tryDense(uint8_t subband) {
  const uint8_t subbands = info_.getSubbandCount();
  if (!dense_) {
    dense_.reset(new (std::nothrow) Dense[subbands]);
    decided_.reset(new (std::nothrow) bool[subbands]());
    if (!dense_ || !decided_) {
      dense_.reset();
      return false;
    }
  }
  decided_[subband] = true;
  const MG3LevelEntry &level = info_.entry(subband);
  const uint64_t count = uint64_t(level.rows) * level.columns;
  if (count == 0 || count > kDenseArrayBytes / sizeof(uint64_t) || count > denseLeft_ ||
      info_.getPlanesPerBand() > 32 || info_.getBands() > 256)
    return true;
  // Zeroed pages fresh from the system are paid for only where an entry lands; without them the subband
  // is indexed instead.
  Dense made;
  made.seconds.reset(static_cast<uint64_t *>(std::calloc(count, sizeof(uint64_t))));
  if (keepFirst_ && made.seconds) made.firsts.reset(static_cast<uint64_t *>(std::calloc(count, sizeof(uint64_t))));
  if (made.seconds && (made.firsts || !keepFirst_)) {
    dense_[subband] = std::move(made);
    denseLeft_ -= count;
  }
  return true;
}

MG3FullMSPTable::Hashed *MG3FullMSPTable::hashedSlot(uint64_t key) const {
  const uint64_t mask = capacity_ - 1;
  // The top bits of the product depend on every bit of the key, so the same subblock index in different
  // subbands, and neighbouring subblocks, land apart; lower bits would let them share one probe run.
  for (uint64_t i = (key * 0x9E3779B97F4A7C15ull) >> shift_;; i = (i + 1) & mask) {
    Hashed &slot = hashed_[i];
    if (slot.key == 0 || slot.key == key) return &slot;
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
    if (old[i].key) *hashedSlot(old[i].key) = old[i];
  return true;
}

bool MG3FullMSPTable::find(uint8_t subband, uint32_t subblock, Found &found) const {
  const int64_t index = denseIndex(subband, subblock);
  if (index >= 0 && (dense_[subband].seconds[index] & kThere)) {
    const uint64_t word = dense_[subband].seconds[index];
    found.second = word & kLargestPosition;
    found.first = keepFirst_ ? dense_[subband].firsts[index] : found.second;
    found.plane = uint8_t(word >> kPlaneShift & 31);
    found.band = uint16_t(word >> kBandShift & 255);
    return true;
  }
  if (!capacity_) return false;
  const Hashed *slot = hashedSlot(keyOf(subband, subblock));
  if (!slot->key) return false;
  found = Found{slot->first, slot->second, slot->band, slot->plane};
  return true;
}

QVStatusCode MG3FullMSPTable::insert(const MG3PlaneID &id, uint64_t first, uint64_t second) {
  if (first > kLargestPosition || second > kLargestPosition) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  if (id.subband < info_.getSubbandCount() && (!decided_ || !decided_[id.subband]) && !tryDense(id.subband))
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  Found existing;
  if (find(id.subband, id.subblock, existing)) return QV_STATUS_SUCCESS;
  const int64_t index = denseIndex(id.subband, id.subblock);
  // A band or plane the image does not have goes to the index, which keeps any.
  if (index >= 0 && id.plane < 32 && id.band < 256) {
    Dense &dense = dense_[id.subband];
    dense.seconds[index] = second | uint64_t(id.plane) << kPlaneShift | uint64_t(id.band) << kBandShift | kThere;
    if (keepFirst_) dense.firsts[index] = first;
  } else {
    // Kept at most half full, so that every probe sequence meets an empty slot soon.
    if ((hashedCount_ + 1) * 2 > capacity_ && !growHashed()) return QV_STATUS_MG3_OUT_OF_MEMORY;
    const uint64_t key = keyOf(id.subband, id.subblock);
    *hashedSlot(key) = Hashed{key, first, second, id.band, id.plane};
    ++hashedCount_;
  }
  ++count_;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3FullMSPTable::lookup(const MG3PlaneID &wanted, MG3PlaneReader &, bool &found, MG3PlaneID &id,
                                     uint64_t &first, uint64_t &second) {
  found = false;
  Found entry;
  if (!find(wanted.subband, wanted.subblock, entry)) return QV_STATUS_SUCCESS;
  const MG3PlaneID candidate(wanted.subband, wanted.subblock, entry.band, entry.plane);
  if (!candidate.precedesOrEquals(wanted.band, wanted.plane)) return QV_STATUS_SUCCESS;
  found = true;
  id = candidate;
  first = entry.first;
  second = entry.second;
  return QV_STATUS_SUCCESS;
}

bool MG3FullMSPTable::hasEntry(uint8_t subband, uint32_t subblock) const {
  Found entry;
  return find(subband, subblock, entry);
}

}  // namespace Quovane

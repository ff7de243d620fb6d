/*
 * Records where each subblock's first stored plane lies and answers look-ups from that. An insert
 * goes to its subband's dense arrays when they can represent it and to the hashed index otherwise;
 * find searches in the same order, so an entry turns up wherever it was put. When find yields only
 * the first entry of a group, lookup reads forward from there through the reader. Inserts that
 * arrive in subblock order carry the row and column along from the last one.
 */
#include "mg3/planes/MG3FullMSPTable.h"

#include <new>

#include "mg3/container/MG3ImageInfo.h"
#include "mg3/planes/MG3PlaneReader.h"

namespace Quovane {

namespace {

// A dense word: the second position, then 5 bits of plane and 8 of band.
constexpr unsigned kPlaneShift = 48, kBandShift = 53;

// Adding 1 keeps subband 0, subblock 0 away from key 0, which marks an empty slot. Subband 2,
// subblock 5 gives 0x200000006.
uint64_t keyOf(uint8_t subband, uint32_t subblock) { return (uint64_t(subband) << 32 | subblock) + 1; }

// Rounds down to a power of two and stops at the widest group, so a group's columns fit the 16
// bits of its mask: 6 gives 2 (4 fits, 8 does not), 0 and 1 give 0.
unsigned log2Of(unsigned groupColumns) {
  unsigned shift = 0;
  while ((2u << shift) <= groupColumns && (2u << shift) <= MG3FullMSPTable::kMaxGroupColumns) ++shift;
  return shift;
}

}  // namespace

// The budget of dense groups saturates at UINT64_MAX, as a wrapped sum would leave a huge file
// almost none.
MG3FullMSPTable::MG3FullMSPTable(const MG3ImageInfo &info, uint64_t fileBytes, bool keepFirst, unsigned groupColumns)
    : MG3MSPTable(info),
      keepFirst_(keepFirst),
      groupShift_(log2Of(groupColumns)),
      denseLeft_(fileBytes > UINT64_MAX - kDenseFloor ? UINT64_MAX : fileBytes + kDenseFloor) {}

bool MG3FullMSPTable::densePlace(uint8_t subband, uint32_t subblock, Place &place) const {
  if (!dense_ || subband >= info_.getSubbandCount() || !dense_[subband].seconds) return false;
  const Dense &dense = dense_[subband];
  if (subblock >= uint64_t(dense.rows) * dense.columns) return false;
  place = placeAt(dense, subblock / dense.columns, subblock % dense.columns);
  return true;
}

// Runs once for a subband unless memory runs out. True can still mean that no arrays were made;
// insert tells by the null seconds and uses the index.
bool MG3FullMSPTable::tryDense(uint8_t subband) {
  const uint8_t subbands = info_.getSubbandCount();
  if (!dense_) {
    dense_.reset(new (std::nothrow) Dense[subbands]);
    decided_.reset(new (std::nothrow) bool[subbands]());
    if (!dense_ || !decided_) {
      // Kept as a pair: if dense_ stayed without decided_, the next call would skip this block and
      // write through a null pointer.
      dense_.reset();
      return false;
    }
  }
  decided_[subband] = true;
  const MG3LevelEntry &level = info_.entry(subband);
  // Rounded up so that a short last group counts: 35 columns in groups of 16 make (35 + 15) >> 4 =
  // 3.
  const uint32_t groupsAcross = (uint32_t(level.columns) + (1u << groupShift_) - 1) >> groupShift_;
  const uint64_t count = uint64_t(level.rows) * groupsAcross;
  // One array may hold 32 MiB / 8 = 4194304 groups. The plane and band limits are what 5 and 8
  // bits can number, so a dense word can hold any plane the image declares.
  if (count == 0 || count > kDenseArrayBytes / sizeof(uint64_t) || count > denseLeft_ ||
      info_.getPlanesPerBand() > 32 || info_.getBands() > 256)
    return true;
  // Zeroed pages fresh from the system are paid for only where an entry lands; without them the subband
  // is indexed instead.
  Dense made;
  made.groupsAcross = groupsAcross;
  made.rows = level.rows;
  made.columns = level.columns;
  made.seconds.reset(static_cast<uint64_t *>(std::calloc(count, sizeof(uint64_t))));
  made.bits.reset(static_cast<uint16_t *>(std::calloc(count, sizeof(uint16_t))));
  if (keepFirst_) made.firsts.reset(static_cast<uint64_t *>(std::calloc(count, sizeof(uint64_t))));
  // The budget is charged only when the whole set exists; a partial set is freed with made. The
  // test above guarantees that count does not exceed what is left.
  if (made.seconds && made.bits && (made.firsts || !keepFirst_)) {
    dense_[subband] = std::move(made);
    denseLeft_ -= count;
  }
  return true;
}

// Needs an allocated index with an empty slot in it, because the loop ends only at the key or at
// an empty slot.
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
  Array<Hashed> old(static_cast<Hashed *>(std::calloc(capacity, sizeof(Hashed))));
  if (!old) return false;
  // Swapped only after the allocation succeeded, so a failure leaves the index as it was. From
  // here old holds the previous slots.
  old.swap(hashed_);
  const uint64_t oldCapacity = capacity_;
  capacity_ = capacity;
  // Must be set before the entries are moved, since hashedSlot uses it: capacity 1024 gives 64 -
  // 10 = 54, which leaves a ten-bit index.
  shift_ = 64 - unsigned(__builtin_ctzll(capacity));
  for (uint64_t i = 0; i < oldCapacity; ++i)
    if (old[i].key) *hashedSlot(old[i].key) = old[i];
  return true;
}

QVStatusCode MG3FullMSPTable::insertHashed(const MG3PlaneID &id, uint64_t first, uint64_t second) {
  // The first insert wins, and a repeat returns before growth is considered. The capacity_ test
  // covers the time before there is an array to probe.
  if (capacity_ && hashedSlot(keyOf(id.subband, id.subblock))->key) return QV_STATUS_SUCCESS;
  // Kept at most half full, so that every probe sequence meets an empty slot soon.
  if ((hashedCount_ + 1) * 2 > capacity_ && !growHashed()) return QV_STATUS_MG3_OUT_OF_MEMORY;
  const uint64_t key = keyOf(id.subband, id.subblock);
  *hashedSlot(key) = Hashed{key, first, second, id.band, id.plane};
  ++hashedCount_;
  ++count_;
  return QV_STATUS_SUCCESS;
}

bool MG3FullMSPTable::find(uint8_t subband, uint32_t subblock, Found &found) const {
  Place place;
  if (densePlace(subband, subblock, place)) {
    const Dense &dense = dense_[subband];
    const uint16_t bits = dense.bits[place.group];
    // A clear bit is no final answer: the subblock may have been sent to the index because it came
    // before the group's first entry.
    if (bits & (1u << place.column)) {
      const uint64_t word = dense.seconds[place.group];
      // The lowest set bit is the column of the group's first entry. For subblock 37 at column 5
      // with bits 0x24 that is 37 - 5 + 2 = 34.
      found.subblock = subblock - place.column + unsigned(__builtin_ctz(bits));
      found.second = word & kLargestPosition;
      found.first = keepFirst_ ? dense.firsts[place.group] : found.second;
      found.plane = uint8_t(word >> kPlaneShift & 31);
      found.band = uint16_t(word >> kBandShift & 255);
      return true;
    }
  }
  if (!capacity_) return false;
  const Hashed *slot = hashedSlot(keyOf(subband, subblock));
  if (!slot->key) return false;
  found = Found{subblock, slot->first, slot->second, slot->band, slot->plane};
  return true;
}

QVStatusCode MG3FullMSPTable::insert(const MG3PlaneID &id, uint64_t first, uint64_t second) {
  // A larger position would run into the plane and band bits of the dense word.
  if (first > kLargestPosition || second > kLargestPosition) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  Place place;
  Dense *dense;
  if (lastValid_ && id.subband == lastSubband_ && id.subblock == lastSubblock_ + 1 && id.plane < 32 && id.band < 256) {
    // The scan's way: the subblock after the last one inserted, in the same subband and dense arrays.
    dense = &dense_[id.subband];
    // Steps as the scan does, into the next row at the end of one: with 10 columns, going from
    // subblock 19 to 20 turns row 1, column 9 into row 2, column 0. Past the last row the
    // remembered place is dropped.
    if (++lastColumn_ == dense->columns) {
      lastColumn_ = 0;
      if (++lastRow_ == dense->rows) {
        lastValid_ = false;
        return insertHashed(id, first, second);
      }
    }
    place = placeAt(*dense, lastRow_, lastColumn_);
  } else {
    // Cleared before the early returns below, so that none of them leaves an old place for the
    // next insert to step from.
    lastValid_ = false;
    if (id.subband >= info_.getSubbandCount()) return insertHashed(id, first, second);
    if ((!decided_ || !decided_[id.subband]) && !tryDense(id.subband)) return QV_STATUS_MG3_OUT_OF_MEMORY;
    dense = &dense_[id.subband];
    // A band the image does not have goes to the index, which keeps any.
    if (!dense->seconds || id.subblock >= uint64_t(dense->rows) * dense->columns || id.plane >= 32 || id.band >= 256)
      return insertHashed(id, first, second);
    lastValid_ = true;
    lastSubband_ = id.subband;
    lastRow_ = id.subblock / dense->columns;
    lastColumn_ = id.subblock % dense->columns;
    place = placeAt(*dense, lastRow_, lastColumn_);
  }
  lastSubblock_ = id.subblock;
  uint16_t &bits = dense->bits[place.group];
  const uint16_t bit = uint16_t(1u << place.column);
  if (bits & bit) return QV_STATUS_SUCCESS;
  // Only the first entry of a group stores positions; later ones add a bit. With bits 0x30 the
  // lowest is 0x10, so column 2 (0x04) goes to the index instead.
  if (bits == 0) {
    dense->seconds[place.group] = second | uint64_t(id.plane) << kPlaneShift | uint64_t(id.band) << kBandShift;
    if (keepFirst_) dense->firsts[place.group] = first;
  } else if (bit < (bits & -bits)) {
    // Before the group's first entry: reading forward from that entry cannot reach it.
    return insertHashed(id, first, second);
  }
  bits |= bit;
  ++count_;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3FullMSPTable::lookup(const MG3PlaneID &wanted, MG3PlaneReader &reader, bool &found, MG3PlaneID &id,
                                     uint64_t &first, uint64_t &second) {
  found = false;
  Found entry;
  if (!find(wanted.subband, wanted.subblock, entry)) return QV_STATUS_SUCCESS;
  MG3PlaneID start(wanted.subband, entry.subblock, entry.band, entry.plane);
  uint64_t startFirst = entry.first, startSecond = entry.second;
  // Indexed entries and groups of one column give the subblock itself, so only a further member of
  // a wider group reads the file.
  if (entry.subblock != wanted.subblock) {
    bool reached;
    const QVStatusCode status = readForward(reader, wanted.subblock, start, startFirst, startSecond, reached);
    if (status != QV_STATUS_SUCCESS || !reached) return status;
  }
  if (!start.precedesOrEquals(wanted.band, wanted.plane)) return QV_STATUS_SUCCESS;
  found = true;
  id = start;
  first = startFirst;
  second = startSecond;
  return QV_STATUS_SUCCESS;
}

bool MG3FullMSPTable::hasEntry(uint8_t subband, uint32_t subblock) const {
  Found entry;
  return find(subband, subblock, entry);
}

}  // namespace Quovane

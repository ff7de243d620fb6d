// The full MSP table: where the first stored plane of every subblock that has stored planes lies, the
// first insert winning. Building it is part of every image's first read, and a window read touches what
// it builds, so memory is spent sparingly. A subband's subblocks are grouped along their rows, `group`
// columns at a time: a group keeps the positions of its first subblock with stored planes (eight bytes,
// eight more where the first position must be kept) and one bit for each subblock with stored planes; a
// look-up of another subblock of the group reads forward from there through the reader, or from the
// reader's last find when that lies between. A group of one column keeps every subblock's positions and
// never reads. A subband's groups lie in dense arrays made at the first insert into it; together they hold
// no more groups than the file has bytes. A subband beyond that or the bound of one array, which only a
// very large, sparse or crafted file brings, keeps its entries in an open-addressing index keyed by
// subband and subblock. So memory follows the planes the file stores, not the subblock count its header
// claims.
#pragma once

#include <cstdlib>
#include <memory>

#include "mg3/planes/MG3MSPTable.h"

namespace Quovane {

class MG3FullMSPTable : public MG3MSPTable {
 public:
  // The bound of one dense array; all of them together hold at most a group for each byte of the file
  // and kDenseFloor more.
  static constexpr uint64_t kDenseArrayBytes = 32ull << 20;
  static constexpr uint64_t kDenseFloor = 1u << 16;
  // An entry keeps positions in 48 bits.
  static constexpr uint64_t kLargestPosition = (1ull << 48) - 1;
  // The widest group: what a look-up may read forward.
  static constexpr unsigned kMaxGroupColumns = 16;

  // fileBytes: the length of the file the planes are stored in. Without keepFirst, the first position is
  // not kept and a look-up answers the second for both: the reader of an interleaved planeset, whose two
  // positions are its descriptor's, needs no other. groupColumns (a power of two up to
  // kMaxGroupColumns) above 1 needs a reader that reads forward along rows of subblocks.
  MG3FullMSPTable(const MG3ImageInfo &info, uint64_t fileBytes, bool keepFirst = true, unsigned groupColumns = 1);

  // QV_STATUS_MG3_UNSUPPORTED_FORMAT for a position beyond kLargestPosition.
  QVStatusCode insert(const MG3PlaneID &id, uint64_t first, uint64_t second) override;
  QVStatusCode lookup(const MG3PlaneID &wanted, MG3PlaneReader &reader, bool &found, MG3PlaneID &id, uint64_t &first,
                      uint64_t &second) override;
  bool hasEntry(uint8_t subband, uint32_t subblock) const override;

  uint64_t getEntryCount() const { return count_; }

 private:
  struct Free {
    void operator()(void *memory) const { std::free(memory); }
  };
  template <typename T>
  using Array = std::unique_ptr<T[], Free>;
  // A subband's groups: the second position of the group's first entry with its plane and band in the top
  // bits; the first positions, when kept; and the bits of the subblocks with entries (none: no entry).
  struct Dense {
    Array<uint64_t> seconds;
    Array<uint64_t> firsts;
    Array<uint16_t> bits;
    uint32_t groupsAcross = 0;
    uint32_t rows = 0, columns = 0;  // of subblocks
  };
  // An indexed entry: its key (1 + subband and subblock; 0 is an empty slot) and its fields.
  struct Hashed {
    uint64_t key;
    uint64_t first, second;
    uint16_t band;
    uint8_t plane;
  };
  // An entry where it was kept: the subblock it is of, its positions, band and plane.
  struct Found {
    uint32_t subblock;
    uint64_t first, second;
    uint16_t band;
    uint8_t plane;
  };
  // Where a subblock lies among its subband's groups.
  struct Place {
    uint64_t group;
    unsigned column;  // within the group
  };

  // The subblock's place in its subband's dense arrays; false when the subband has none or the subblock
  // lies outside them. row and column: of the subblock in its subband.
  bool densePlace(uint8_t subband, uint32_t subblock, Place &place) const;
  Place placeAt(const Dense &dense, uint32_t row, uint32_t column) const {
    return Place{uint64_t(row) * dense.groupsAcross + (column >> groupShift_), column & ((1u << groupShift_) - 1)};
  }
  // Makes the subband's dense arrays when they fit the bounds and hold every band and plane of the image;
  // false only when out of memory.
  bool tryDense(uint8_t subband);
  // The index slot that holds the key, or the empty one where it belongs.
  Hashed *hashedSlot(uint64_t key) const;
  bool growHashed();
  QVStatusCode insertHashed(const MG3PlaneID &id, uint64_t first, uint64_t second);
  // The entry the subblock is found from: its own, or its group's first; false when it has none.
  bool find(uint8_t subband, uint32_t subblock, Found &found) const;

  const bool keepFirst_;
  const unsigned groupShift_;
  uint64_t count_ = 0;
  // Per subband: its dense arrays, and whether its first insert has decided on them.
  std::unique_ptr<Dense[]> dense_;
  std::unique_ptr<bool[]> decided_;
  uint64_t denseLeft_;  // groups the dense arrays may still take
  Array<Hashed> hashed_;
  uint64_t hashedCount_ = 0;
  uint64_t capacity_ = 0;  // of the index: a power of two, or 0
  unsigned shift_ = 64;    // 64 - log2 of the capacity
  // The last insert into a dense array, and its place: the scan inserts the subblocks of a row one after
  // another, so the next one's place needs no division.
  uint8_t lastSubband_ = 0;
  uint32_t lastSubblock_ = 0, lastRow_ = 0, lastColumn_ = 0;
  bool lastValid_ = false;
};

}  // namespace Quovane

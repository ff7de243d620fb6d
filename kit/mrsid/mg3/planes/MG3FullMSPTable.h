// The full MSP table: one entry for every subblock that has stored planes, the first insert winning.
// Building it is part of every image's first read, so memory is spent sparingly: a subband's entries lie
// in dense arrays made at the first insert into it, whose pages cost only where entries land, eight bytes
// an entry, and eight more where the first position must be kept. The dense arrays together hold no more
// entries than the file has bytes (each subblock with stored planes takes one at the least); a subband
// beyond that or the bound of one array, which only a very large, sparse or crafted file brings, keeps
// its entries in an open-addressing index keyed by subband and subblock. So memory follows the planes the
// file stores, not the subblock count its header claims.
#pragma once

#include <cstdlib>
#include <memory>

#include "mg3/planes/MG3MSPTable.h"

namespace Quovane {

class MG3FullMSPTable : public MG3MSPTable {
 public:
  // The bound of one dense array; all of them together hold at most an entry for each byte of the file
  // and kDenseFloor more.
  static constexpr uint64_t kDenseArrayBytes = 32ull << 20;
  static constexpr uint64_t kDenseFloor = 1u << 16;
  // An entry keeps positions in 48 bits.
  static constexpr uint64_t kLargestPosition = (1ull << 48) - 1;

  // fileBytes: the length of the file the planes are stored in. Without keepFirst, a look-up answers the
  // second position in place of the first, which is not kept: the reader of an interleaved planeset finds
  // a subblock's planes from the descriptor's position alone.
  MG3FullMSPTable(const MG3ImageInfo &info, uint64_t fileBytes, bool keepFirst = true)
      : MG3MSPTable(info),
        keepFirst_(keepFirst),
        denseLeft_(fileBytes > UINT64_MAX - kDenseFloor ? UINT64_MAX : fileBytes + kDenseFloor) {}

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
  using Words = std::unique_ptr<uint64_t[], Free>;
  // A subband's dense arrays: the second position with the plane and band in the top bits, and the top bit
  // set for an entry that is there (0 is none); the first positions, when kept.
  struct Dense {
    Words seconds;
    Words firsts;
  };
  // An indexed entry: its key (1 + subband and subblock; 0 is an empty slot) and its fields.
  struct Hashed {
    uint64_t key;
    uint64_t first, second;
    uint16_t band;
    uint8_t plane;
  };
  // Where a look-up found an entry.
  struct Found {
    uint64_t first, second;
    uint16_t band;
    uint8_t plane;
  };

  // The subblock's place in its subband's dense arrays, or -1 when the subband has none or the subblock
  // lies outside them.
  int64_t denseIndex(uint8_t subband, uint32_t subblock) const;
  // Makes the subband's dense arrays when they fit the bounds and hold every band and plane of the image;
  // false only when out of memory.
  bool tryDense(uint8_t subband);
  // The index slot that holds the key, or the empty one where it belongs.
  Hashed *hashedSlot(uint64_t key) const;
  bool growHashed();
  bool find(uint8_t subband, uint32_t subblock, Found &found) const;

  const bool keepFirst_;
  uint64_t count_ = 0;
  // Per subband: its dense arrays, and whether its first insert has decided on them.
  std::unique_ptr<Dense[]> dense_;
  std::unique_ptr<bool[]> decided_;
  uint64_t denseLeft_;  // entries the dense arrays may still take
  std::unique_ptr<Hashed[], Free> hashed_;
  uint64_t hashedCount_ = 0;
  uint64_t capacity_ = 0;  // of the index: a power of two, or 0
  unsigned shift_ = 64;    // 64 - log2 of the capacity
};

}  // namespace Quovane

// The full MSP table: one entry for every subblock that has stored planes, the first insert winning.
// Building it is part of every image's first read, so an entry takes 16 bytes, and a subband's entries lie
// in a dense array made at the first insert into it, whose pages cost only where entries land. The dense
// arrays together hold no more entries than the file has bytes (each subblock with stored planes takes
// one at the least); a subband beyond that or the bound of one array, which only a very large, sparse or
// crafted file brings, keeps its entries in an open-addressing index keyed by subband and subblock. So
// memory follows the planes the file stores, not the subblock count its header claims.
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

  // fileBytes: the length of the file the planes are stored in.
  MG3FullMSPTable(const MG3ImageInfo &info, uint64_t fileBytes)
      : MG3MSPTable(info), denseLeft_(fileBytes > UINT64_MAX - kDenseFloor ? UINT64_MAX : fileBytes + kDenseFloor) {}

  // QV_STATUS_MG3_UNSUPPORTED_FORMAT for a position beyond kLargestPosition.
  QVStatusCode insert(const MG3PlaneID &id, uint64_t first, uint64_t second) override;
  QVStatusCode lookup(const MG3PlaneID &wanted, MG3PlaneReader &reader, bool &found, MG3PlaneID &id, uint64_t &first,
                      uint64_t &second) override;
  bool hasEntry(uint8_t subband, uint32_t subblock) const override;

  uint64_t getEntryCount() const { return count_; }

 private:
  // The first position and the band; the second position, the plane and, in the top bit, that the entry
  // is there. All zero is no entry.
  struct Entry {
    uint64_t firstAndBand;
    uint64_t secondAndPlane;
    bool present() const { return secondAndPlane >> 63; }
  };
  struct Hashed {
    uint64_t key;
    Entry entry;
  };
  struct Free {
    void operator()(void *memory) const { std::free(memory); }
  };

  // The subblock's place in its subband's dense array; null when the subband has none or the subblock lies
  // outside it.
  Entry *denseEntry(uint8_t subband, uint32_t subblock) const;
  // Makes the subband's dense array when it fits the bounds; false only when out of memory.
  bool tryDense(uint8_t subband);
  // The index slot that holds the key, or the empty one where it belongs.
  Hashed *hashedSlot(uint64_t key) const;
  bool growHashed();
  // The subblock's entry, or null.
  const Entry *find(uint8_t subband, uint32_t subblock) const;

  uint64_t count_ = 0;
  // Per subband: its dense array, and whether its first insert has decided on one.
  std::unique_ptr<std::unique_ptr<Entry[], Free>[]> dense_;
  std::unique_ptr<bool[]> decided_;
  uint64_t denseLeft_;  // entries the dense arrays may still take
  std::unique_ptr<Hashed[], Free> hashed_;
  uint64_t hashedCount_ = 0;
  uint64_t capacity_ = 0;  // of the index: a power of two, or 0
  unsigned shift_ = 64;    // 64 - log2 of the capacity
};

}  // namespace Quovane

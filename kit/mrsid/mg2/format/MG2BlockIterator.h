// Walks the blocks of a subband that a rectangle meets, row by row of the grid and left to right,
// loading each block as it comes.
#pragma once

#include <cstdint>

#include "mg2/format/MG2Block.h"
#include "mg2/format/MG2Rect.h"
#include "mg2/format/MG2SubbandInfo.h"

namespace Quovane {

class MG2BlockIterator {
 public:
  MG2BlockIterator() = default;
  ~MG2BlockIterator() { release(); }
  MG2BlockIterator(const MG2BlockIterator &) = delete;
  MG2BlockIterator &operator=(const MG2BlockIterator &) = delete;

  // Loads the first block that meets the rectangle; without one there is no current block.
  QVStatusCode start(MG2SubbandInfo &subband, const MG2Rect &rect);
  // The current block (borrowed), null after the last.
  MG2Block *getBlock() const { return block_; }
  QVStatusCode next();

 private:
  QVStatusCode advance(uint32_t row, uint32_t column);
  void release();

  MG2SubbandInfo *subband_ = nullptr;
  uint32_t rows_[2] = {};
  uint32_t columns_[2] = {};
  uint32_t row_ = 0;
  uint32_t column_ = 0;
  MG2Block *block_ = nullptr;
  bool owned_ = false;
};

}  // namespace Quovane

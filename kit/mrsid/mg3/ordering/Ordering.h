// A storage order of subblocks as a mapping between (subband, block row, block column) and positions
// 0 to N-1, N the image's subblock count, and its inverse.
#pragma once

#include <cstdint>

namespace Quovane {

class Ordering {
 public:
  virtual ~Ordering() = default;
  virtual uint64_t positionOf(uint8_t subband, uint32_t row, uint32_t column) const = 0;
  // False when position is not below N.
  virtual bool subblockAt(uint64_t position, uint8_t &subband, uint32_t &row, uint32_t &column) const = 0;
};

}  // namespace Quovane

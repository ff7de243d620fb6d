// The pipe order (order code 1): the block rows of all levels interleaved in the order in which a
// line-based decoder running down the image needs them, partial last rows after all full ones. Storage is
// a sequence of whole block rows, so the inverse walks a sorted table of those runs.
#pragma once

#include <memory>
#include <vector>

#include "mg3/ordering/Ordering.h"

namespace Quovane {

class MG3ImageInfo;

class OrderingPipe : public Ordering {
 public:
  // Null when some subband is empty (the pipe order is then not one to one); memory that runs out throws
  // std::bad_alloc, which is not to be taken for an order the geometry lacks.
  static OrderingPipe *create(const MG3ImageInfo &info);

  uint64_t positionOf(uint8_t subband, uint32_t row, uint32_t column) const override;
  // Cheapest when positions are asked in increasing order: it remembers the run of its last answer.
  bool subblockAt(uint64_t position, uint8_t &subband, uint32_t &row, uint32_t &column) const override;

  uint64_t getSubblockCount() const { return total_; }
  // Subblocks across each subband, by subband.
  const uint32_t *blocksAcross() const { return across_.data(); }

 private:
  struct Run {
    uint64_t start;
    uint32_t row;
    uint16_t length;
    uint8_t subband;
  };
  explicit OrderingPipe(const MG3ImageInfo &info);
  bool buildRuns();

  unsigned blockSize_;  // S
  unsigned levels_;
  unsigned subbands_;
  std::vector<uint32_t> height_;      // h_k
  std::vector<uint32_t> across_;      // a_k
  std::vector<uint32_t> fullRows_;    // r_k
  std::vector<uint64_t> partialAt_;   // T + t_k, where subband k's partial row starts
  std::vector<uint64_t> groupWidth_;  // G_n, n = 1 to L (index 0 unused)
  uint64_t total_ = 0;
  std::vector<Run> runs_;
  mutable size_t lastRun_ = 0;
};

}  // namespace Quovane

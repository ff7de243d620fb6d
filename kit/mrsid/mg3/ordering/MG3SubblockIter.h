// Walks the subblocks of an MG3 image in the storage order of a planeset's subblock order code, with
// arithmetic steps of any size (a skip read from a file may span billions of subblocks).
#pragma once

#include <cstdint>

namespace Quovane {

class MG3ImageInfo;

class MG3SubblockIter {
 public:
  virtual ~MG3SubblockIter() = default;

  // False when the image cannot be walked in this order; memory that runs out throws std::bad_alloc.
  virtual bool init(const MG3ImageInfo &info) = 0;
  // Back to the first subblock.
  virtual void reset() = 0;
  // count subblocks forward; past the last one the iterator has ended.
  virtual void advance(uint64_t count) = 0;

  bool ended() const { return ended_; }
  uint8_t getSubband() const { return subband_; }
  uint32_t getSubblock() const { return subblock_; }

 protected:
  void setCurrent(uint8_t subband, uint32_t subblock) {
    subband_ = subband;
    subblock_ = subblock;
    ended_ = false;
  }
  void setEnded() {
    subband_ = 255;
    subblock_ = 0xFFFFFFFFu;
    ended_ = true;
  }

 private:
  uint8_t subband_ = 255;
  uint32_t subblock_ = 0xFFFFFFFFu;
  bool ended_ = true;
};

}  // namespace Quovane

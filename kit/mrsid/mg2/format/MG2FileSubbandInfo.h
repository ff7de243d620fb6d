// The subband index of a file image: reads its table's block entries into the grid, reads blocks
// with their band blocks on demand (kept when blocks are cached) and fetches code-block bytes into
// one reusable buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QVIOStreamInf.h"
#include "mg2/format/MG2SubbandInfo.h"
#include "mg2/format/MG2SubbandTableHeader.h"

namespace Quovane {

class MG2FileSubbandInfo : public MG2SubbandInfo {
 public:
  MG2FileSubbandInfo(uint32_t subband, MG2DBInfo &database, QVIOStreamInf &stream, uint64_t tableOffset,
                     const MG2SubbandTableHeader &table);

  // Reads the n block entries of a table that must end by the subband's end and builds the grid:
  // QV_STATUS_MG2_READ_FAILED short or inconsistent, QV_STATUS_MG2_SEEK_FAILED when the entries cannot
  // be reached.
  QVStatusCode readTable(bool cacheBlocks, uint64_t end);
  QVStatusCode readBlock(uint32_t index, MG2Block *&block, bool &owned) override;
  // Exactly length bytes from offset, valid until the next read of this subband.
  QVStatusCode readBytes(uint64_t offset, uint32_t length, const uint8_t *&data);

 private:
  QVStatusCode loadBlock(uint32_t index, std::unique_ptr<MG2Block> &block);

  QVIOStreamInf &stream_;
  uint64_t tableOffset_;
  uint32_t blockCount_;
  uint64_t tableEnd_ = 0;
  uint64_t end_ = 0;
  // Per block, where the data of the blocks after it begin (the subband's end after the last).
  std::vector<uint64_t> followingData_;
  std::vector<std::unique_ptr<MG2Block>> cache_;
  std::vector<uint8_t> buffer_;
};

}  // namespace Quovane

// A band of a file block: its band-block record, with code-block bytes fetched from the subband.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"
#include "mg2/format/MG2Band.h"
#include "mg2/format/MG2BandBlock.h"

namespace Quovane {

class MG2FileSubbandInfo;

class FileBand : public MG2Band {
 public:
  FileBand(MG2FileSubbandInfo &subband, uint64_t end) : subband_(subband), end_(end) {}

  // Reads the band block at offset for a block of width x height: the statuses of the record, and
  // QV_STATUS_MG2_READ_FAILED unless the code blocks lie in order inside the band, each at least its
  // marker long.
  QVStatusCode read(QVIOStreamInf &stream, uint64_t offset, uint32_t width, uint32_t height);

  bool isEmpty() const override { return false; }
  const uint8_t *getCodeCounts() const override { return record_.codeCounts; }
  const uint8_t *getSymbols() const override { return record_.symbols; }
  float getQuantFactor(int32_t) const override { return record_.quantFactor; }
  void getCodeBlockSize(uint32_t &width, uint32_t &height) const override;
  uint32_t getCodeBlockCount() const override;
  uint32_t getCodeBlockLength(uint32_t index) const override;
  QVStatusCode readCodeBlock(uint32_t index, uint32_t size, const uint8_t *&data) override;

 private:
  MG2FileSubbandInfo &subband_;
  uint64_t end_;
  MG2BandBlock record_;
};

}  // namespace Quovane

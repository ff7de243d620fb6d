// The head of a subband table (the dither offsets of the subband and its block count) and the
// block entries that follow it: one band-block offset per band and the block's rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "QVIOStreamInf.h"

namespace Quovane {

struct MG2BlockRect {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t right = 0;
  uint32_t bottom = 0;
};

class MG2SubbandTableHeader {
 public:
  static constexpr uint32_t kHeaderSize = 8;

  uint8_t ditherColumn = 0;
  uint8_t ditherRow = 0;
  uint32_t blockCount = 0;

  // The bytes that one block entry takes in a table of the given band count.
  static uint64_t entrySize(uint32_t bands) { return (static_cast<uint64_t>(bands) + 4) * 4; }
  // The absolute position of block entry j of the table at tableOffset.
  static uint64_t entryPosition(uint64_t tableOffset, uint32_t j, uint32_t bands) {
    return tableOffset + kHeaderSize + static_cast<uint64_t>(j) * entrySize(bands);
  }

  // Reads the head at the stream's position: QV_STATUS_MG2_BAD_MARKER without FF AC,
  // QV_STATUS_MG2_READ_FAILED when short.
  QVStatusCode read(QVIOStreamInf &stream);
  // Writes the head and reserves the block entries with FF bytes: QV_STATUS_MG2_WRITE_FAILED when the
  // head is short, QV_STATUS_MG2_READ_FAILED when the reservation is.
  QVStatusCode write(QVIOStreamInf &stream, uint32_t bands) const;
};

// One block entry of a subband table.
struct MG2BlockEntry {
  std::vector<uint32_t> bandOffsets;
  MG2BlockRect rect;

  // Reads an entry of the given band count at the stream's position; QV_STATUS_MG2_READ_FAILED when short.
  QVStatusCode read(QVIOStreamInf &stream, uint32_t bands);
  // Fills a reserved entry at the stream's position; QV_STATUS_MG2_WRITE_FAILED when short.
  QVStatusCode write(QVIOStreamInf &stream) const;
  // The first non-zero band-block offset, 0 when the entry has none.
  uint32_t firstBandOffset() const;
};

}  // namespace Quovane

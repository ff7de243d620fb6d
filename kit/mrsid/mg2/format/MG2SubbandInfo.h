// The index of one subband: its dither offsets and the grid of its blocks, through which a region
// finds the blocks it meets. The file form reads the blocks themselves.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "QVStatus.h"
#include "mg2/format/MG2Block.h"
#include "mg2/format/MG2Rect.h"

namespace Quovane {

class MG2DBInfo;

class MG2SubbandInfo {
 public:
  MG2SubbandInfo(uint32_t subband, MG2DBInfo &database, uint8_t ditherColumn, uint8_t ditherRow)
      : subband_(subband), database_(database), ditherColumn_(ditherColumn), ditherRow_(ditherRow) {}
  virtual ~MG2SubbandInfo() = default;
  MG2SubbandInfo(const MG2SubbandInfo &) = delete;
  MG2SubbandInfo &operator=(const MG2SubbandInfo &) = delete;

  // The block in a grid cell: false when the cell holds none.
  virtual bool getBlockAt(uint32_t row, uint32_t column, uint32_t &index) const;
  virtual void getBlockCell(uint32_t index, uint32_t &row, uint32_t &column) const;
  // Block j, owned by the caller when owned is set, else borrowed from a cache.
  virtual QVStatusCode readBlock(uint32_t index, MG2Block *&block, bool &owned) = 0;

  MG2Rect getCellRect(uint32_t row, uint32_t column) const;
  MG2Rect getBlockRect(uint32_t index) const;
  // The cells that the rectangle meets, as inclusive row and column ranges; false when the
  // rectangle, clipped to those cells, is empty.
  bool findCells(const MG2Rect &rect, uint32_t rows[2], uint32_t columns[2]) const;

  uint32_t getSubband() const { return subband_; }
  MG2DBInfo &getDatabase() const { return database_; }
  uint8_t getDitherColumn() const { return ditherColumn_; }
  uint8_t getDitherRow() const { return ditherRow_; }
  uint32_t getNumBlocks() const { return static_cast<uint32_t>(blockCells_.size()); }
  uint32_t getNumRows() const { return static_cast<uint32_t>(rowBounds_.size() - 1); }
  uint32_t getNumColumns() const { return static_cast<uint32_t>(columnBounds_.size() - 1); }
  const MG2Rect &getBoundingBox() const { return boundingBox_; }

 protected:
  // Takes the next block of the table as it is read, so that a table refused costs no more than the
  // entries before the one that cannot be: QV_STATUS_MG2_READ_FAILED for a block that is empty, lies
  // outside the subband of width x height or has the top-left corner of a block before it.
  QVStatusCode addBlock(const MG2Rect &rect, uint32_t width, uint32_t height);
  // Builds the grid from the blocks taken. Every block must be exactly one cell of the grid that all
  // their edges make, and the grid no larger than a few cells a block; otherwise
  // QV_STATUS_MG2_READ_FAILED.
  QVStatusCode buildGrid();

 private:
  struct Cell {
    uint32_t row;
    uint32_t column;
  };

  uint32_t subband_;
  MG2DBInfo &database_;
  uint8_t ditherColumn_;
  uint8_t ditherRow_;
  MG2Rect boundingBox_;
  std::vector<int32_t> rowBounds_{0};
  std::vector<int32_t> columnBounds_{0};
  // Block index + 1 per cell, row by row; 0 for an empty cell.
  std::vector<uint32_t> cells_;
  std::vector<Cell> blockCells_;
  // The blocks taken until the grid is built, and their top-left corners.
  std::vector<MG2Rect> rects_;
  std::unordered_set<uint64_t> corners_;
};

}  // namespace Quovane

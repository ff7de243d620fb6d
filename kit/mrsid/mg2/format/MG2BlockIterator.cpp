/*
 * Steps through the grid cells that findCells reports for a rectangle and loads one block at a
 * time. start() fixes the inclusive row and column ranges, and next() resumes after the last
 * loaded cell. A null subband_ marks a walk that has ended or failed, after which next() succeeds
 * without a block.
 */
#include "mg2/format/MG2BlockIterator.h"

namespace Quovane {

void MG2BlockIterator::release() {
  // Only a block that readBlock marked as owned is deleted here.
  if (owned_) delete block_;
  block_ = nullptr;
  owned_ = false;
}

QVStatusCode MG2BlockIterator::start(MG2SubbandInfo &subband, const MG2Rect &rect) {
  release();
  subband_ = &subband;
  if (!subband.findCells(rect, rows_, columns_)) {
    subband_ = nullptr;
    return QV_STATUS_SUCCESS;
  }
  return advance(rows_[0], columns_[0]);
}

QVStatusCode MG2BlockIterator::next() {
  release();
  if (subband_ == nullptr) return QV_STATUS_SUCCESS;
  return column_ < columns_[1] ? advance(row_, column_ + 1) : advance(row_ + 1, columns_[0]);
}

// Loads the first block at or after the cell, in row order within the found range.
QVStatusCode MG2BlockIterator::advance(uint32_t row, uint32_t column) {
  for (; row <= rows_[1]; ++row, column = columns_[0]) {
    for (; column <= columns_[1]; ++column) {
      uint32_t index = 0;
      if (!subband_->getBlockAt(row, column, index)) continue;
      row_ = row;
      column_ = column;
      const QVStatusCode status = subband_->readBlock(index, block_, owned_);
      if (status != QV_STATUS_SUCCESS) subband_ = nullptr;
      return status;
    }
  }
  subband_ = nullptr;
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane

/*
 * Collects the block rectangles of a subband and turns their edges into a grid that answers which
 * cells a region meets and which block a cell holds. addBlock is called for each block, then
 * buildGrid once, which uses up the collected rectangles and leaves only boundaries and cells. The
 * lookups rest on one invariant: a block fills exactly one cell, so its rectangle can be rebuilt
 * from its row and column.
 */
#include "mg2/format/MG2SubbandInfo.h"

#include <algorithm>

namespace Quovane {

namespace {

// The sorted distinct boundaries from 0 and every start and end + 1.
std::vector<int32_t> boundaries(const std::vector<MG2Rect> &rects, bool columns) {
  // With 0 always present, blocks that start further in leave an empty first cell, and a table
  // without blocks gives the single boundary 0 and so no cells.
  std::vector<int32_t> values{0};
  values.reserve(2 * rects.size() + 1);
  for (const MG2Rect &r : rects) {
    values.push_back(columns ? r.left : r.top);
    values.push_back(columns ? r.right + 1 : r.bottom + 1);
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// The position of value among the boundaries, or -1 when it is not one of them.
int64_t boundaryIndex(const std::vector<int32_t> &bounds, int32_t value) {
  const auto it = std::lower_bound(bounds.begin(), bounds.end(), value);
  return it != bounds.end() && *it == value ? it - bounds.begin() : -1;
}

// The cell that holds a coordinate: cell 0 before the first boundary, the last cell past the last.
uint32_t cellOf(const std::vector<int32_t> &bounds, int32_t value) {
  // With bounds 0, 64, 100 the value 64 falls in cell 1, 150 is held back to cell 1 and -5 is
  // raised to cell 0. With a single boundary the result is 0 although no cell exists, so findCells
  // checks for that first.
  const int64_t found = std::upper_bound(bounds.begin(), bounds.end(), value) - bounds.begin() - 1;
  const int64_t last = int64_t(bounds.size()) - 2;
  return static_cast<uint32_t>(std::max<int64_t>(0, std::min(found, last)));
}

}  // namespace

QVStatusCode MG2SubbandInfo::addBlock(const MG2Rect &rect, uint32_t width, uint32_t height) {
  const MG2Rect area{0, 0, int32_t(width) - 1, int32_t(height) - 1};
  if (rect.isEmpty() || !area.contains(rect)) return QV_STATUS_MG2_READ_FAILED;
  // Blocks tile the subband one to a cell, each in the cell of its top-left corner.
  if (!corners_.insert(uint64_t(uint32_t(rect.top)) << 32 | uint32_t(rect.left)).second) {
    return QV_STATUS_MG2_READ_FAILED;
  }
  rects_.push_back(rect);
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2SubbandInfo::buildGrid() {
  const std::vector<MG2Rect> rects = std::move(rects_);
  rects_.clear();
  // Swapping with an empty set gives the memory back, which clear need not do.
  std::unordered_set<uint64_t>().swap(corners_);
  columnBounds_ = boundaries(rects, true);
  rowBounds_ = boundaries(rects, false);
  const uint64_t columns = columnBounds_.size() - 1;
  const uint64_t rows = rowBounds_.size() - 1;
  // Bounds the allocation below: 10 blocks with no edge in common could ask for 20 x 20 = 400
  // cells, while the limit for them is 44.
  if (rows * columns > 4 * (uint64_t(rects.size()) + 1)) return QV_STATUS_MG2_READ_FAILED;
  cells_.assign(rows * columns, 0);
  blockCells_.clear();
  blockCells_.reserve(rects.size());
  boundingBox_ = MG2Rect();
  for (size_t j = 0; j < rects.size(); ++j) {
    const MG2Rect &r = rects[j];
    // Both lookups succeed, since every left and top was put among the boundaries, so -1 cannot
    // occur here.
    const int64_t column = boundaryIndex(columnBounds_, r.left);
    const int64_t row = boundaryIndex(rowBounds_, r.top);
    // A block that spans several cells would be missed by queries meeting its other cells.
    if (columnBounds_[column + 1] != r.right + 1 || rowBounds_[row + 1] != r.bottom + 1) {
      return QV_STATUS_MG2_READ_FAILED;
    }
    // Corners are distinct, so no block overwrites the cell of another.
    cells_[row * columns + column] = static_cast<uint32_t>(j + 1);
    blockCells_.push_back(Cell{uint32_t(row), uint32_t(column)});
    // The first block replaces the default box, whose 0 and -1 edges would otherwise pull the
    // result to the origin.
    if (j == 0) {
      boundingBox_ = r;
    } else {
      boundingBox_ = MG2Rect{std::min(boundingBox_.left, r.left), std::min(boundingBox_.top, r.top),
                             std::max(boundingBox_.right, r.right), std::max(boundingBox_.bottom, r.bottom)};
    }
  }
  return QV_STATUS_SUCCESS;
}

bool MG2SubbandInfo::getBlockAt(uint32_t row, uint32_t column, uint32_t &index) const {
  if (row >= getNumRows() || column >= getNumColumns()) return false;
  const uint32_t cell = cells_[size_t(row) * getNumColumns() + column];
  if (cell == 0) return false;
  index = cell - 1;
  return true;
}

void MG2SubbandInfo::getBlockCell(uint32_t index, uint32_t &row, uint32_t &column) const {
  row = blockCells_.at(index).row;
  column = blockCells_.at(index).column;
}

MG2Rect MG2SubbandInfo::getCellRect(uint32_t row, uint32_t column) const {
  // Boundaries are exclusive ends, hence the - 1; an index outside the grid throws from at().
  return MG2Rect{columnBounds_.at(column), rowBounds_.at(row), columnBounds_.at(column + 1) - 1,
                 rowBounds_.at(row + 1) - 1};
}

MG2Rect MG2SubbandInfo::getBlockRect(uint32_t index) const {
  const Cell &cell = blockCells_.at(index);
  return getCellRect(cell.row, cell.column);
}

bool MG2SubbandInfo::findCells(const MG2Rect &rect, uint32_t rows[2], uint32_t columns[2]) const {
  if (getNumRows() == 0 || getNumColumns() == 0) return false;
  columns[0] = cellOf(columnBounds_, rect.left);
  columns[1] = cellOf(columnBounds_, rect.right);
  rows[0] = cellOf(rowBounds_, rect.top);
  rows[1] = cellOf(rowBounds_, rect.bottom);
  // cellOf pulls outside coordinates to the edge cells, so only clipping shows a miss. With column
  // bounds 0, 64, 100, a rectangle from 120 to 150 lands in cell 1, is clipped to 120..99 and
  // gives false.
  const MG2Rect span{columnBounds_[columns[0]], rowBounds_[rows[0]], columnBounds_[columns[1] + 1] - 1,
                     rowBounds_[rows[1] + 1] - 1};
  const MG2Rect clipped{std::max(rect.left, span.left), std::max(rect.top, span.top), std::min(rect.right, span.right),
                        std::min(rect.bottom, span.bottom)};
  return !clipped.isEmpty();
}

}  // namespace Quovane

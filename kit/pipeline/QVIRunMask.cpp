/*
 * Owns an array of run rows in which a null entry stands for an empty row. Operations that build a
 * whole mask do so in a local mask and swap it in at the end, so a failure leaves the target as it
 * was and the local destructor frees the partial work. Set operations fill one shared builder row
 * by row and turn its exceptions into status codes. The queries rely on the runs of a row being
 * sorted.
 */
#include "QVIRunMask.h"

#include "QVIRunRowBuilder.h"
#include "QVUtilException.h"

#include <climits>
#include <cstdlib>

namespace Quovane {

QVIRunMask::~QVIRunMask() { freeRows(); }

void QVIRunMask::freeRows() {
  for (uint32_t i = 0; i < numRows_; ++i) freeRunRow(rows_[i]);
  free(rows_);
  rows_ = nullptr;
  numRows_ = 0;
}

QVStatusCode QVIRunMask::reset(uint32_t rowCount) {
  freeRows();
  if (rowCount == 0) return QV_STATUS_SUCCESS;
  // calloc makes the rows null, that is, empty. numRows_ is set only after it succeeds, so a
  // failed allocation leaves a consistent mask with no rows.
  rows_ = static_cast<QVIRunRow **>(calloc(rowCount, sizeof(QVIRunRow *)));
  if (!rows_) return QV_STATUS_OUT_OF_MEMORY;
  numRows_ = rowCount;
  return QV_STATUS_SUCCESS;
}

// The row stored at index is freed first, so the argument must not be that same pointer, and index
// must be below the row count. Turning a row without runs into null keeps the rule that a stored
// row has at least one run, which getBounds needs.
void QVIRunMask::setRow(uint32_t index, QVIRunRow *row) {
  freeRunRow(rows_[index]);
  if (row && row->count == 0) {
    freeRunRow(row);
    row = nullptr;
  }
  rows_[index] = row;
}

void QVIRunMask::swap(QVIRunMask &other) {
  QVIRunRow **rows = rows_;
  uint32_t numRows = numRows_;
  rows_ = other.rows_;
  numRows_ = other.numRows_;
  other.rows_ = rows;
  other.numRows_ = numRows;
}

QVStatusCode QVIRunMask::copy(const QVIRunMask &other) {
  if (&other == this) return QV_STATUS_SUCCESS;
  QVIRunMask result;
  QVStatusCode status = result.reset(other.numRows_);
  if (status != QV_STATUS_SUCCESS) return status;
  for (uint32_t i = 0; i < other.numRows_; ++i) {
    if (!other.rows_[i]) continue;
    result.rows_[i] = cloneRunRow(other.rows_[i]);
    if (!result.rows_[i]) return QV_STATUS_OUT_OF_MEMORY;
  }
  swap(result);
  return QV_STATUS_SUCCESS;
}

// Builds the row-wise combination into a fresh mask, so that a or b may be this mask.
template <class Combine>
static QVStatusCode combineMasks(QVIRunMask &target, const QVIRunMask &a, const QVIRunMask &b, Combine combine) {
  try {
    QVIRunMask result;
    uint32_t rows = a.getNumRows() > b.getNumRows() ? a.getNumRows() : b.getNumRows();
    QVStatusCode status = result.reset(rows);
    if (status != QV_STATUS_SUCCESS) return status;
    QVIRunRowBuilder builder;
    for (uint32_t i = 0; i < rows; ++i) {
      // Rows beyond the end of the shorter mask count as empty: a union keeps the longer mask's
      // extra rows, an intersection leaves them empty.
      const QVIRunRow *rowA = i < a.getNumRows() ? a.getRow(i) : nullptr;
      const QVIRunRow *rowB = i < b.getNumRows() ? b.getRow(i) : nullptr;
      builder.clear();
      combine(builder, rowA, rowB);
      result.setRow(i, builder.toRow());
    }
    // Hands the target's old rows to result, whose destructor frees them; by now a and b are no
    // longer read, even if one of them is the target.
    target.swap(result);
    return QV_STATUS_SUCCESS;
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

QVStatusCode QVIRunMask::intersect(const QVIRunMask &a, const QVIRunMask &b) {
  return combineMasks(*this, a, b, [](QVIRunRowBuilder &builder, const QVIRunRow *x, const QVIRunRow *y) {
    if (x && y) builder.appendIntersection(x, y);
  });
}

QVStatusCode QVIRunMask::unite(const QVIRunMask &a, const QVIRunMask &b) {
  return combineMasks(*this, a, b, [](QVIRunRowBuilder &builder, const QVIRunRow *x, const QVIRunRow *y) {
    if (x && y)
      builder.appendUnion(x, y);
    else
      builder.appendRow(x ? x : y);
  });
}

double QVIRunMask::getArea() const {
  double area = 0.0;
  for (uint32_t i = 0; i < numRows_; ++i) {
    if (!rows_[i]) continue;
    // Ends are inclusive, so [3, 7] adds 7 - 3 + 1 = 5. Converting before subtracting keeps long
    // runs from overflowing 32 bits.
    for (const QVIRun *run = runRowBegin(rows_[i]); run != runRowEnd(rows_[i]); ++run)
      area += double(run->end) - double(run->start) + 1.0;
  }
  return area;
}

bool QVIRunMask::contains(int32_t row, int32_t column) const {
  if (row < 0 || uint32_t(row) >= numRows_ || !rows_[row]) return false;
  // With runs [2, 4] and [8, 9], column 6 finds [8, 9], whose start lies past 6, so the answer is
  // false; column 3 finds [2, 4] and is inside.
  const QVIRun *run = findRunEndingAtOrAfter(rows_[row], column);
  return run != runRowEnd(rows_[row]) && run->start <= column;
}

void QVIRunMask::getBounds(int32_t &colMin, int32_t &rowMin, int32_t &colMax, int32_t &rowMax) const {
  colMin = rowMin = INT32_MAX;
  colMax = rowMax = INT32_MIN;
  for (uint32_t i = 0; i < numRows_; ++i) {
    const QVIRunRow *row = rows_[i];
    if (!row) continue;
    // In a sorted row the first run has the smallest start and the last run the largest end, so
    // the runs between need no look.
    if (runRowBegin(row)->start < colMin) colMin = runRowBegin(row)->start;
    if (runRowLast(row)->end > colMax) colMax = runRowLast(row)->end;
    if (int32_t(i) < rowMin) rowMin = int32_t(i);
    rowMax = int32_t(i);
  }
}

void QVIRunMask::print(FILE *file, const uint32_t *const *labels) const {
  for (uint32_t i = 0; i < numRows_; ++i) {
    const QVIRunRow *row = rows_[i];
    if (!row) continue;
    fprintf(file, "%d:", int(i));
    for (uint32_t j = 0; j < row->count; ++j) {
      const QVIRun &run = runRowBegin(row)[j];
      if (labels)
        fprintf(file, " (%d => %d (%d))", run.start, run.end, int(labels[i][j]));
      else
        fprintf(file, " (%d => %d)", run.start, run.end);
    }
    fprintf(file, "\n");
  }
}

}  // namespace Quovane

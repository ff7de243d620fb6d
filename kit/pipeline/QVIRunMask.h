// Run-length mask: selects pixels of an image window row by row as inclusive column runs.
#pragma once

#include "QVIRunRow.h"
#include "QVStatus.h"

#include <cstdio>

namespace Quovane {

class QVIRunMask {
 public:
  QVIRunMask() = default;
  ~QVIRunMask();
  QVIRunMask(const QVIRunMask &) = delete;
  QVIRunMask &operator=(const QVIRunMask &) = delete;

  // Frees every row and makes rowCount empty rows (QV_STATUS_OUT_OF_MEMORY when the row array cannot be
  // allocated).
  QVStatusCode reset(uint32_t rowCount);
  uint32_t getNumRows() const { return numRows_; }
  const QVIRunRow *getRow(uint32_t index) const { return rows_[index]; }
  // Takes ownership of row; a row with no runs is freed and null stored.
  void setRow(uint32_t index, QVIRunRow *row);

  QVStatusCode copy(const QVIRunMask &other);
  // Row-wise set operations; either argument may be this mask.
  QVStatusCode intersect(const QVIRunMask &a, const QVIRunMask &b);
  QVStatusCode unite(const QVIRunMask &a, const QVIRunMask &b);
  void swap(QVIRunMask &other);

  double getArea() const;
  bool contains(int32_t row, int32_t column) const;
  // (minimum first-run start, minimum non-empty row, maximum last-run end, maximum non-empty row);
  // an empty mask gives INT32_MAX twice and INT32_MIN twice.
  void getBounds(int32_t &colMin, int32_t &rowMin, int32_t &colMax, int32_t &rowMax) const;
  // Writes each non-empty row as "r: (s => e) ..."; labels, when given, hold one component label per run.
  void print(FILE *file, const uint32_t *const *labels) const;

 private:
  void freeRows();

  QVIRunRow **rows_ = nullptr;
  uint32_t numRows_ = 0;
};

}  // namespace Quovane

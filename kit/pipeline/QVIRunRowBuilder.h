// Growable run row used while a mask row is built; one builder serves every row of a mask.
#pragma once

#include "QVIRunRow.h"

namespace Quovane {

class QVIRunRowBuilder {
 public:
  // Starts with room for 256 runs; throws QVUtilException(QV_STATUS_OUT_OF_MEMORY) when that cannot be
  // allocated.
  QVIRunRowBuilder();
  ~QVIRunRowBuilder();
  QVIRunRowBuilder(const QVIRunRowBuilder &) = delete;
  QVIRunRowBuilder &operator=(const QVIRunRowBuilder &) = delete;

  void clear() { row_->count = 0; }
  // Grows to n raised to the next multiple of 256 runs; throws QVUtilException(QV_STATUS_OUT_OF_MEMORY)
  // on failure.
  void reserve(uint32_t n);

  void append(const QVIRun &run);
  void append(int32_t start, int32_t end) { append(QVIRun{start, end}); }
  void appendRow(const QVIRunRow *row);
  // The gaps of the row (null: no runs) inside [low, high].
  void appendComplement(const QVIRunRow *row, int32_t low, int32_t high);
  // Union of two non-empty sorted rows; runs that only touch stay apart.
  void appendUnion(const QVIRunRow *a, const QVIRunRow *b);
  void appendIntersection(const QVIRunRow *a, const QVIRunRow *b);

  uint32_t getCount() const { return row_->count; }
  const QVIRun *getRuns() const { return runRowBegin(row_); }

  // A new run row of the builder's runs (null when there are none). Throws
  // QVUtilException(QV_STATUS_OUT_OF_MEMORY) when the row cannot be allocated, so a failed allocation
  // never passes for an empty row.
  QVIRunRow *toRow() const;

 private:
  QVIRunRow *row_;
  uint32_t capacity_;
};

}  // namespace Quovane

/*
 * Manages run rows as single heap blocks, a count followed directly by the runs, so one
 * allocation, copy or free handles a whole row.
 */
#include "QVIRunRow.h"

#include <cstdlib>
#include <cstring>

namespace Quovane {

static size_t runRowBytes(uint32_t n) { return sizeof(QVIRunRow) + size_t(n) * sizeof(QVIRun); }

QVIRunRow *allocateRunRow(uint32_t n) {
  QVIRunRow *row = static_cast<QVIRunRow *>(malloc(runRowBytes(n)));
  if (row) row->count = n;
  return row;
}

QVIRunRow *reallocRunRow(QVIRunRow *row, uint32_t n) {
  QVIRunRow *grown = static_cast<QVIRunRow *>(realloc(row, runRowBytes(n)));
  // Also counts the added runs, which are still uninitialized; the caller has to fill them or set
  // the count back.
  if (grown) grown->count = n;
  return grown;
}

void freeRunRow(QVIRunRow *row) { free(row); }

QVIRunRow *cloneRunRow(const QVIRunRow *row) {
  if (!row) return nullptr;
  QVIRunRow *copy = allocateRunRow(row->count);
  if (copy) memcpy(copy, row, runRowBytes(row->count));
  return copy;
}

const QVIRun *findRunEndingAtOrAfter(const QVIRunRow *row, int32_t column) {
  const QVIRun *run = runRowBegin(row);
  const QVIRun *end = runRowEnd(row);
  while (run != end && run->end < column) ++run;
  return run;
}

void normalizeRunRow(QVIRunRow *row) {
  if (!row || row->count < 2) return;
  QVIRun *runs = runRowBegin(row);
  uint32_t kept = 0;
  for (uint32_t i = 1; i < row->count; ++i) {
    if (runsOverlap(runs[kept], runs[i])) {
      // A run inside the kept one must not shorten it: [0, 5], [3, 4], [7, 9] becomes [0, 5], [7,
      // 9] with count 2.
      if (runs[i].end > runs[kept].end) runs[kept].end = runs[i].end;
    } else {
      runs[++kept] = runs[i];
    }
  }
  row->count = kept + 1;
}

}  // namespace Quovane

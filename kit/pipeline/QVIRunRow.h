// Run rows: one heap block holding a run count and that many sorted, non-overlapping column runs.
#pragma once

#include <cstdint>

namespace Quovane {

// An inclusive column interval, start <= end.
struct QVIRun {
  int32_t start;
  int32_t end;
};

// Header of a run-row block; the runs follow it directly (block size 4 + 8 x count bytes).
struct QVIRunRow {
  uint32_t count;
};

// A block with room for n runs and its count set to n; null when it cannot be allocated.
QVIRunRow *allocateRunRow(uint32_t n);
// Resizes a block to n runs (count set to n); null on failure, the old block then stays valid.
QVIRunRow *reallocRunRow(QVIRunRow *row, uint32_t n);
void freeRunRow(QVIRunRow *row);
// A copy of the block; null for a null row or when it cannot be allocated.
QVIRunRow *cloneRunRow(const QVIRunRow *row);

inline uint32_t runRowCount(const QVIRunRow *row) { return row ? row->count : 0; }
inline QVIRun *runRowBegin(QVIRunRow *row) { return reinterpret_cast<QVIRun *>(row + 1); }
inline const QVIRun *runRowBegin(const QVIRunRow *row) { return reinterpret_cast<const QVIRun *>(row + 1); }
inline const QVIRun *runRowEnd(const QVIRunRow *row) { return runRowBegin(row) + row->count; }
inline const QVIRun *runRowLast(const QVIRunRow *row) { return runRowBegin(row) + row->count - 1; }

// The first run whose end >= column, or runRowEnd when there is none.
const QVIRun *findRunEndingAtOrAfter(const QVIRunRow *row, int32_t column);

inline bool runsOverlap(const QVIRun &a, const QVIRun &b) {
  return (a.end < b.end ? a.end : b.end) >= (a.start > b.start ? a.start : b.start);
}

// Merges, in place, runs (sorted by start) that overlap; touching runs such as [0, 4] and [5, 9] stay two.
void normalizeRunRow(QVIRunRow *row);

}  // namespace Quovane

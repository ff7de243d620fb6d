/*
 * Collects runs in a reusable block whose count is the number of runs in use, while the capacity
 * is tracked apart. The row operations read sorted rows and append their results in ascending
 * order; toRow then clones just the used part, so the builder can be cleared and filled again.
 */
#include "QVIRunRowBuilder.h"

#include "QVStatus.h"
#include "QVUtilException.h"

#include <cstring>

namespace Quovane {

static const uint32_t kRunStep = 256;

QVIRunRowBuilder::QVIRunRowBuilder() : row_(allocateRunRow(kRunStep)), capacity_(kRunStep) {
  if (!row_) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  row_->count = 0;
}

QVIRunRowBuilder::~QVIRunRowBuilder() { freeRunRow(row_); }

void QVIRunRowBuilder::reserve(uint32_t n) {
  if (n <= capacity_) return;
  // Rounds up in 64 bits: 257 becomes (257 + 255) / 256 * 256 = 512, and a result beyond 32 bits
  // is treated as a failed allocation.
  uint64_t wanted = (uint64_t(n) + kRunStep - 1) / kRunStep * kRunStep;
  // reallocRunRow overwrites the count with the new capacity, so the number of runs in use is
  // saved here and restored below.
  uint32_t count = row_->count;
  QVIRunRow *grown = wanted > UINT32_MAX ? nullptr : reallocRunRow(row_, uint32_t(wanted));
  if (!grown) {
    freeRunRow(row_);
    // Null keeps the destructor from freeing the block twice. The other methods dereference row_,
    // so after this exception the builder can only be destroyed.
    row_ = nullptr;
    throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  }
  row_ = grown;
  row_->count = count;
  capacity_ = uint32_t(wanted);
}

void QVIRunRowBuilder::append(const QVIRun &run) {
  uint32_t count = row_->count;
  reserve(count + 1);
  runRowBegin(row_)[count] = run;
  row_->count = count + 1;
}

void QVIRunRowBuilder::appendRow(const QVIRunRow *row) {
  if (!row) return;
  for (const QVIRun *run = runRowBegin(row); run != runRowEnd(row); ++run) append(*run);
}

void QVIRunRowBuilder::appendComplement(const QVIRunRow *row, int32_t low, int32_t high) {
  // 64-bit, so that a run ending at INT32_MAX cannot overflow the next start.
  int64_t next = low;
  if (row) {
    for (const QVIRun *run = runRowBegin(row); run != runRowEnd(row) && next <= high; ++run) {
      // For runs [2, 4] and [8, 9] within [0, 10] this appends [0, 1] and [5, 7], and the line
      // after the loop adds [10, 10].
      if (next < run->start) append(int32_t(next), int32_t(run->start - 1 < high ? run->start - 1 : high));
      if (int64_t(run->end) + 1 > next) next = int64_t(run->end) + 1;
    }
  }
  if (next <= high) append(int32_t(next), high);
}

void QVIRunRowBuilder::appendUnion(const QVIRunRow *a, const QVIRunRow *b) {
  const QVIRun *ia = runRowBegin(a);
  const QVIRun *ea = runRowEnd(a);
  const QVIRun *ib = runRowBegin(b);
  const QVIRun *eb = runRowEnd(b);
  // Takes the run with the smaller start from either row, so runs arrive in merged order. At least
  // one row must have runs left.
  auto nextRun = [&]() -> QVIRun {
    if (ib == eb || (ia != ea && ia->start <= ib->start)) return *ia++;
    return *ib++;
  };
  QVIRun current = nextRun();
  while (ia != ea || ib != eb) {
    QVIRun run = nextRun();
    if (run.start <= current.end) {
      if (run.end > current.end) current.end = run.end;
    } else {
      append(current);
      current = run;
    }
  }
  append(current);
}

void QVIRunRowBuilder::appendIntersection(const QVIRunRow *a, const QVIRunRow *b) {
  const QVIRun *ia = runRowBegin(a);
  const QVIRun *ea = runRowEnd(a);
  const QVIRun *ib = runRowBegin(b);
  const QVIRun *eb = runRowEnd(b);
  while (ia != ea && ib != eb) {
    int32_t start = ia->start > ib->start ? ia->start : ib->start;
    int32_t end = ia->end < ib->end ? ia->end : ib->end;
    if (start <= end) append(start, end);
    // Saved because ++ia may step to the end of the row, where ia->end must not be read. The run
    // that ends first is left behind, or both on a tie: [0, 5] with [2, 3], [5, 8] gives [2, 3],
    // [5, 5].
    int32_t aEnd = ia->end;
    if (aEnd <= ib->end) ++ia;
    if (ib->end <= aEnd) ++ib;
  }
}

QVIRunRow *QVIRunRowBuilder::toRow() const {
  if (row_->count == 0) return nullptr;
  QVIRunRow *row = cloneRunRow(row_);
  if (!row) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  return row;
}

}  // namespace Quovane

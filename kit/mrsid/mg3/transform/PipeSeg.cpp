/*
 * Performs one synthesis level a row at a time, vertically first and then horizontally. row gets
 * the even rows it needs from evenSlot, which combines a low row from readLow with high rows from
 * highSlot. Rows are kept as groups, lowCount low columns followed by highCount high ones, so one
 * vertical step serves both, and synthesizeRow joins them at the end. Two slots each for even and
 * high rows are enough only because rows are asked for in increasing order.
 */
#include "mg3/transform/PipeSeg.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "QVICheckedSize.h"

namespace Quovane {

using namespace MG3Lifting;

// group_ covers the larger of two uses: lowCount + highCount coefficients, or the count finished
// columns of an output row.
PipeSeg::PipeSeg(int32_t n, int32_t width, int32_t height, int32_t a, int32_t b, uint16_t bands, int32_t imageLevels,
                 PipeSeg *coarser)
    : n_(n),
      height_(height),
      bands_(bands),
      imageLevels_(imageLevels),
      coarser_(coarser),
      window_(RowWindow::of(a, b, width)),
      group_(std::max<size_t>(size_t(window_.lowCount) + window_.highCount, size_t(window_.count))) {
  reset();
}

PipeSeg *PipeSeg::create(int32_t n, int32_t width, int32_t height, int32_t a, int32_t b, uint16_t bands,
                         int32_t imageLevels, PipeSeg *coarser) {
  PipeSeg *seg = new (std::nothrow) PipeSeg(n, width, height, a, b, bands, imageLevels, coarser);
  if (seg && !seg->allocate()) {
    delete seg;
    seg = nullptr;
  }
  return seg;
}

bool PipeSeg::allocate() {
  size_t values;
  // The product includes sizeof(int32_t), so it is divided back to an element count below.
  if (!checkedMul(size_t(bands_) * kKinds, group_, sizeof(int32_t), values)) return false;
  block_.reset(new (std::nothrow) int32_t[values / sizeof(int32_t)]);
  scratch_.reset(new (std::nothrow) int32_t[2 * (size_t(window_.lowCount) + 1)]);
  rows_.reset(new (std::nothrow) const int32_t *[bands_]);
  out_.reset(new (std::nothrow) const int32_t *[bands_]);
  if (!block_ || !scratch_ || !rows_ || !out_) return false;
  // Set once: row hands out this same array each time, and its next call overwrites the values
  // behind it.
  for (uint16_t band = 0; band < bands_; ++band) out_[band] = buffer(kOut, band);
  return true;
}

void PipeSeg::reset() {
  // -1 marks an empty slot and is below any real row, so empty slots are filled first.
  highKey_[0] = highKey_[1] = evenKey_[0] = evenKey_[1] = -1;
  lastRow_ = -1;
}

// A subband the image lacks, known from exists or from pointers left null, counts as zeros: the
// part is cleared, or with accumulate left as it is.
QVStatusCode PipeSeg::readPart(MG3SubbandRowSource &source, int32_t subband, int32_t r, int32_t x0, int32_t count,
                               int32_t kind, int32_t offset, bool accumulate) {
  if (count == 0) return QV_STATUS_SUCCESS;
  bool present = exists(subband);
  if (present) {
    for (uint16_t band = 0; band < bands_; ++band) rows_[band] = nullptr;
    const QVStatusCode status = source.getBandRows(rows_.get(), subband, r, x0, x0 + count - 1);
    if (status != QV_STATUS_SUCCESS) return status;
    present = rows_[0] != nullptr;
  }
  for (uint16_t band = 0; band < bands_; ++band) {
    int32_t *dst = buffer(kind, band) + offset;
    if (!present) {
      if (!accumulate) std::memset(dst, 0, sizeof(int32_t) * count);
    } else if (accumulate) {
      addTo(dst, rows_[band], count);
    } else {
      std::memcpy(dst, rows_[band], sizeof(int32_t) * count);
    }
  }
  return QV_STATUS_SUCCESS;
}

// The low rows of both column groups: the low band (coarser output plus the level's residual) beside
// the level's subband high horizontally.
QVStatusCode PipeSeg::readLow(MG3SubbandRowSource &source, int32_t m) {
  const int32_t nl = window_.lowCount;
  QVStatusCode status;
  if (coarser_) {
    const int32_t *const *coarse;
    status = coarser_->row(m, source, coarse);
    if (status != QV_STATUS_SUCCESS) return status;
    // Pipe::build made the coarser segment for exactly this low window, so no offset is needed.
    // The row is copied because the residual is added on top.
    for (uint16_t band = 0; band < bands_; ++band) std::memcpy(buffer(kLow, band), coarse[band], sizeof(int32_t) * nl);
  } else {
    status = readPart(source, 0, m, window_.lowFirst, nl, kLow, 0, false);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  status = readPart(source, MG3Subbands::of(n_, MG3Subbands::kResidual), m, window_.lowFirst, nl, kLow, 0, true);
  if (status != QV_STATUS_SUCCESS) return status;
  return readPart(source, MG3Subbands::of(n_, MG3Subbands::kHighX), m, window_.highFirst, window_.highCount, kLow, nl,
                  false);
}

// The buffer slot holding high row j (the level's subbands high vertically, then high both ways), read
// when it is not there. Rows are
// asked for in increasing order, so the slot with the smaller row is the one to replace.
QVStatusCode PipeSeg::highSlot(MG3SubbandRowSource &source, int32_t j, int32_t &slot) {
  for (slot = 0; slot < 2; ++slot)
    if (highKey_[slot] == j) return QV_STATUS_SUCCESS;
  slot = highKey_[0] < highKey_[1] ? 0 : 1;
  // Cleared until both parts are in, so a failed read cannot leave a half-filled slot that passes
  // for row j.
  highKey_[slot] = -1;
  const int32_t kind = kHigh0 + slot, nl = window_.lowCount;
  QVStatusCode status =
      readPart(source, MG3Subbands::of(n_, MG3Subbands::kHighY), j, window_.lowFirst, nl, kind, 0, false);
  if (status == QV_STATUS_SUCCESS)
    status = readPart(source, MG3Subbands::of(n_, MG3Subbands::kHighXY), j, window_.highFirst, window_.highCount, kind,
                      nl, false);
  if (status == QV_STATUS_SUCCESS) highKey_[slot] = j;
  return status;
}

// The slot holding the vertically synthesised even row 2m, made when it is not there.
QVStatusCode PipeSeg::evenSlot(MG3SubbandRowSource &source, int32_t m, int32_t &slot) {
  for (slot = 0; slot < 2; ++slot)
    if (evenKey_[slot] == m) return QV_STATUS_SUCCESS;
  // The higher key stays because an odd row needs two neighbouring evens: for row 5, m = 2 is kept
  // while m = 3 replaces m = 1.
  slot = evenKey_[0] < evenKey_[1] ? 0 : 1;
  evenKey_[slot] = -1;
  const int32_t highRows = height_ >> 1;
  QVStatusCode status = QV_STATUS_SUCCESS;
  int32_t before = -1, after = -1;
  if (highRows > 0) {
    // Symmetric extension: row -1 is row 0, and the last even row of an odd height reuses its high.
    status = highSlot(source, std::max(0, m - 1), before);
    // Height 5 has evens 0..2 and highs 0..1, so m = 2 takes high 1 on both sides, before and
    // after naming one slot.
    if (status == QV_STATUS_SUCCESS) status = highSlot(source, std::min(m, highRows - 1), after);
  }
  // The coarser segment refuses a row it has already given, so the low row is read only when the
  // even row is not in a slot.
  if (status == QV_STATUS_SUCCESS) status = readLow(source, m);
  if (status != QV_STATUS_SUCCESS) return status;
  const size_t count = size_t(window_.lowCount) + window_.highCount;
  for (uint16_t band = 0; band < bands_; ++band) {
    int32_t *even = buffer(kEven0 + slot, band);
    // A level one row high has no high rows, as when 3 rows halve to 2 and then 1; its low row is
    // the result.
    if (highRows > 0)
      evenStep(buffer(kLow, band), buffer(kHigh0 + before, band), buffer(kHigh0 + after, band), even, count);
    else
      std::memcpy(even, buffer(kLow, band), sizeof(int32_t) * count);
  }
  evenKey_[slot] = m;
  return QV_STATUS_SUCCESS;
}

QVStatusCode PipeSeg::row(int32_t r, MG3SubbandRowSource &source, const int32_t *const *&out) {
  // lastRow_ is never below -1, so this also turns away negative rows.
  if (r <= lastRow_ || r >= height_) return QV_STATUS_MG3_BAD_REQUEST;
  const int32_t m = r >> 1;
  int32_t kind, slot;
  QVStatusCode status = evenSlot(source, m, slot);
  if (status != QV_STATUS_SUCCESS) return status;
  if ((r & 1) == 0) {
    kind = kEven0 + slot;
  } else {
    // The even row after an even height's last odd row is the one before it.
    int32_t next = slot, high;
    // On the last row of an even height next stays equal to slot, so the same even row serves as
    // both neighbours.
    if (r + 1 < height_) status = evenSlot(source, m + 1, next);
    if (status == QV_STATUS_SUCCESS) status = highSlot(source, m, high);
    if (status != QV_STATUS_SUCCESS) return status;
    const size_t count = size_t(window_.lowCount) + window_.highCount;
    for (uint16_t band = 0; band < bands_; ++band)
      oddStep(buffer(kHigh0 + high, band), buffer(kEven0 + slot, band), buffer(kEven0 + next, band), buffer(kOdd, band),
              count);
    kind = kOdd;
  }
  for (uint16_t band = 0; band < bands_; ++band) {
    const int32_t *group = buffer(kind, band);
    synthesizeRow(window_, group, group + window_.lowCount, scratch_.get(), buffer(kOut, band));
  }
  lastRow_ = r;
  out = out_.get();
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane

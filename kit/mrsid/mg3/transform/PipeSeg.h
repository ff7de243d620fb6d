// One synthesis level of a wavelet pipe. It delivers the level's output rows over its column window in
// increasing order, pulling low-band rows from its coarser level (or from subbands 0 and 1 at the
// coarsest level) and subband rows from the row source only as it needs them. It keeps two even rows
// and two high rows per band, whatever the image height.
#pragma once

#include <cstdint>
#include <memory>

#include "QVStatus.h"
#include "mg3/container/MG3Subbands.h"
#include "mg3/transform/MG3Lifting.h"
#include "mg3/transform/MG3SubbandRowSource.h"

namespace Quovane {

class PipeSeg {
 public:
  // Level n (1 the coarsest) of width x height samples, output columns a..b. The subbands of levels
  // beyond imageLevels do not exist and read as zeros. coarser is borrowed (null for level 1). Null on
  // allocation failure.
  static PipeSeg *create(int32_t n, int32_t width, int32_t height, int32_t a, int32_t b, uint16_t bands,
                         int32_t imageLevels, PipeSeg *coarser);
  PipeSeg(const PipeSeg &) = delete;
  PipeSeg &operator=(const PipeSeg &) = delete;

  // Row r of every band over the window; out[band] stays valid until the next call. Rows must
  // increase from call to call (QV_STATUS_MG3_BAD_REQUEST otherwise, or beyond the level).
  QVStatusCode row(int32_t r, MG3SubbandRowSource &source, const int32_t *const *&out);
  // Forgets every buffered row; the next row may be any.
  void reset();

  // The first column of the next coarser level's output this level reads.
  int32_t lowFirst() const { return window_.lowFirst; }

 private:
  PipeSeg(int32_t n, int32_t width, int32_t height, int32_t a, int32_t b, uint16_t bands, int32_t imageLevels,
          PipeSeg *coarser);
  bool allocate();

  int32_t *buffer(int32_t kind, uint16_t band) const { return block_.get() + (size_t(band) * kKinds + kind) * group_; }
  bool exists(int32_t subband) const { return subband < MG3Subbands::count(imageLevels_); }
  // Fills part of a group row of every band from a subband row, adding to it with accumulate; a missing
  // subband or row gives zeros (or leaves the row alone).
  QVStatusCode readPart(MG3SubbandRowSource &source, int32_t subband, int32_t r, int32_t x0, int32_t count,
                        int32_t kind, int32_t offset, bool accumulate);
  QVStatusCode readLow(MG3SubbandRowSource &source, int32_t m);
  QVStatusCode evenSlot(MG3SubbandRowSource &source, int32_t m, int32_t &slot);
  QVStatusCode highSlot(MG3SubbandRowSource &source, int32_t j, int32_t &slot);

  // Row buffers of one band, each a group row (the low-width part, then the high-width part).
  enum : int32_t { kLow, kHigh0, kHigh1, kEven0, kEven1, kOdd, kOut, kKinds };

  int32_t n_, height_;
  uint16_t bands_;
  int32_t imageLevels_;
  PipeSeg *coarser_;
  MG3Lifting::RowWindow window_;
  size_t group_;  // values per buffer: the window's low and high samples, or its output, whichever is more
  int32_t highKey_[2], evenKey_[2];
  int32_t lastRow_;
  std::unique_ptr<int32_t[]> block_;
  std::unique_ptr<int32_t[]> scratch_;
  std::unique_ptr<const int32_t *[]> rows_;
  std::unique_ptr<const int32_t *[]> out_;
};

}  // namespace Quovane

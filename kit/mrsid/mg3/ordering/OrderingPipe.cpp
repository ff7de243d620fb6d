/*
 * Maps subblocks to storage positions by arithmetic, and back by lookup. create fills the
 * per-subband tables that positionOf reads; only then can buildRuns ask positionOf for the start
 * of every block row, sort these runs and check that they cover all positions. subblockAt searches
 * the sorted runs and remembers its last hit in lastRun_, so calls on one object from several
 * threads need a lock.
 */
#include "mg3/ordering/OrderingPipe.h"

#include <algorithm>

#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3Subbands.h"

namespace Quovane {

OrderingPipe::OrderingPipe(const MG3ImageInfo &info)
    : blockSize_(info.getSubblockSize()), levels_(info.getLevels()), subbands_(info.getSubbandCount()) {}

OrderingPipe *OrderingPipe::create(const MG3ImageInfo &info) {
  for (unsigned k = 0; k < info.getSubbandCount(); ++k)
    if (info.entry(k).width == 0 || info.entry(k).height == 0) return nullptr;
  std::unique_ptr<OrderingPipe> made(new OrderingPipe(info));
  OrderingPipe &o = *made;
  const unsigned S = o.blockSize_;
  o.height_.resize(o.subbands_);
  o.across_.resize(o.subbands_);
  o.fullRows_.resize(o.subbands_);
  o.partialAt_.resize(o.subbands_);
  o.groupWidth_.assign(o.levels_ + 1, 0);
  uint64_t fullTotal = 0;
  for (unsigned k = 0; k < o.subbands_; ++k) {
    const MG3LevelEntry &e = info.entry(k);
    o.height_[k] = e.height;
    o.across_[k] = e.columns;
    o.fullRows_[k] = e.height / S;
    fullTotal += uint64_t(o.across_[k]) * o.fullRows_[k];
    o.total_ += uint64_t(e.rows) * e.columns;
    if (o.levels_) o.groupWidth_[MG3Subbands::levelOf(k)] += e.columns;
  }
  uint64_t partial = fullTotal;
  for (unsigned k = 0; k < o.subbands_; ++k) {
    // Partial rows follow all full ones, in subband order. With 40 subblocks in full rows and
    // widths 3, 2 and 2, where only the second subband has no partial row, the entries are 40, 43
    // and 43.
    o.partialAt_[k] = partial;
    if (o.height_[k] % S) partial += o.across_[k];
  }
  if (!o.buildRuns()) return nullptr;
  return made.release();
}

bool OrderingPipe::buildRuns() {
  size_t count = 0;
  for (unsigned k = 0; k < subbands_; ++k) count += fullRows_[k] + (height_[k] % blockSize_ ? 1 : 0);
  runs_.reserve(count);
  for (unsigned k = 0; k < subbands_; ++k) {
    const uint32_t rows = fullRows_[k] + (height_[k] % blockSize_ ? 1 : 0);
    for (uint32_t r = 0; r < rows; ++r)
      runs_.push_back(
          {positionOf(static_cast<uint8_t>(k), r, 0), r, static_cast<uint16_t>(across_[k]), static_cast<uint8_t>(k)});
  }
  std::sort(runs_.begin(), runs_.end(), [](const Run &a, const Run &b) { return a.start < b.start; });
  // The runs must tile 0 to N-1 exactly, or the order is not one to one on this geometry.
  uint64_t next = 0;
  for (const Run &run : runs_) {
    if (run.start != next) return false;
    next += run.length;
  }
  return next == total_;
}

uint64_t OrderingPipe::positionOf(uint8_t subband, uint32_t row, uint32_t column) const {
  const unsigned k = subband;
  const int64_t S = blockSize_;
  const std::vector<uint32_t> &a = across_, &h = height_;
  if (levels_ == 0) return uint64_t(row) * a[0] + column;
  if (row >= fullRows_[k]) return partialAt_[k] + column;

  const int32_t n = MG3Subbands::levelOf(k);
  const MG3Subbands::Kind f = MG3Subbands::kindOf(k);
  // Counts what comes before within the level's own group: the earlier rows, then the subbands
  // ahead of this one in the same row.
  int64_t p = int64_t(row) * int64_t(groupWidth_[n]) + column;
  if (n == 1 && f >= MG3Subbands::kResidual) p += a[0];
  if (f >= MG3Subbands::kHighX) p += a[MG3Subbands::of(n, MG3Subbands::kResidual)];
  if (f >= MG3Subbands::kHighY) p += a[MG3Subbands::of(n, MG3Subbands::kHighX)];
  if (f >= MG3Subbands::kHighXY) p += a[MG3Subbands::of(n, MG3Subbands::kHighY)];

  // The last sample row of this block row, as the levels around it see it.
  int64_t e = (int64_t(row) + 1) * S;
  if (f < MG3Subbands::kHighY || e >= h[k - 2]) e -= 1;

  int64_t l = e;
  for (int32_t j = n + 1; j <= int32_t(levels_); ++j) {
    const int64_t m = h[MG3Subbands::of(j, MG3Subbands::kResidual)];
    // With S 32, l 31 and m 200, l becomes 65, so two rows of group j come first. With m 64, l
    // stops at 64, and if the kHighY height is 60 the widths of kHighY and kHighXY are taken off
    // again.
    l = std::min(m, 2 * l + 3);
    p += int64_t(groupWidth_[j]) * (l / S);
    if (l % S == 0 && (l < m || (l == m && h[MG3Subbands::of(j, MG3Subbands::kHighY)] < m)))
      p -= a[MG3Subbands::of(j, MG3Subbands::kHighXY)] + a[MG3Subbands::of(j, MG3Subbands::kHighY)];
  }
  l = e;
  // Goes the other way, roughly halving: with S 32, l 95 becomes 46, and (46 + 1) / 32 adds one
  // row of group j. The loop stops at an l of 2 or less, where l - 3 would turn negative.
  for (int32_t j = n - 1; j >= 1 && l > 2; --j) {
    l = (l - 3) >> 1;
    p += (l + 1) / S * int64_t(groupWidth_[j]);
    if ((l + 1) % S == 0) p -= a[MG3Subbands::of(j, MG3Subbands::kHighY)] + a[MG3Subbands::of(j, MG3Subbands::kHighXY)];
  }
  return static_cast<uint64_t>(p);
}

bool OrderingPipe::subblockAt(uint64_t position, uint8_t &subband, uint32_t &row, uint32_t &column) const {
  if (position >= total_) return false;
  size_t i = lastRun_;
  const auto inRun = [&](size_t r) {
    return position >= runs_[r].start && position - runs_[r].start < runs_[r].length;
  };
  if (!inRun(i)) {
    if (i + 1 < runs_.size() && inRun(i + 1)) {
      ++i;
    } else {
      // The first run starts at 0, as buildRuns checked, so the search cannot return begin and
      // stepping back by one stays in range.
      const auto it = std::upper_bound(runs_.begin(), runs_.end(), position,
                                       [](uint64_t pos, const Run &run) { return pos < run.start; });
      i = size_t(it - runs_.begin()) - 1;
    }
    lastRun_ = i;
  }
  const Run &run = runs_[i];
  subband = run.subband;
  row = run.row;
  column = static_cast<uint32_t>(position - run.start);
  return true;
}

}  // namespace Quovane

/*
 * Produces rows of one resolution level by pulling them through a chain of segments, each asking
 * its coarser neighbour for the low rows it needs. make checks the request with accepts, then
 * build sizes and links the segments; getRows takes each finished row from segs_[0], or straight
 * from subband 0 when there are no levels, and copies it into the caller's buffers. Rows may only
 * go forward, which lastRow_ tracks, until reset clears the pipe and its segments together.
 */
#include "mg3/transform/Pipe.h"

#include <cstring>
#include <new>

#include "mg3/container/MG3Subbands.h"
#include "mg3/transform/MG3Lifting.h"

namespace Quovane {

Pipe::Pipe(uint8_t levels, uint16_t bands, const MG3Rect &region, int32_t decodeLevel)
    : levels_(levels), bands_(bands), region_(region), decodeLevel_(decodeLevel), lastRow_(region.y0 - 1) {}

Pipe::~Pipe() {}

bool Pipe::accepts(uint8_t levels, int32_t levelHeight, int32_t levelWidth, uint16_t bands, const MG3Rect &r,
                   int32_t decodeLevel) {
  // Levels may lie above the image, but not by more than there are: 3 levels at decodeLevel -2
  // leave one image level, and -4 is refused.
  const bool levelsFit = levels == 0 ? decodeLevel >= 0 : int32_t(levels) + decodeLevel >= 0;
  return levelsFit && makesLevel(levelWidth, levelHeight) && bands != 0 && r.x0 >= 0 && r.y0 >= 0 && r.x0 <= r.x1 &&
         r.y0 <= r.y1 && r.x1 < levelWidth && r.y1 < levelHeight;
}

Pipe *Pipe::create(uint8_t levels, int32_t levelHeight, int32_t levelWidth, uint16_t bands, const MG3Rect &region,
                   int32_t decodeLevel) {
  if (levels == 0) return nullptr;
  return make(levels, levelHeight, levelWidth, bands, region, decodeLevel);
}

Pipe *Pipe::createLowBand(int32_t levelHeight, int32_t levelWidth, int32_t decodeLevel, uint16_t bands,
                          const MG3Rect &region) {
  return make(0, levelHeight, levelWidth, bands, region, decodeLevel);
}

Pipe *Pipe::make(uint8_t levels, int32_t levelHeight, int32_t levelWidth, uint16_t bands, const MG3Rect &region,
                 int32_t decodeLevel) {
  if (!accepts(levels, levelHeight, levelWidth, bands, region, decodeLevel)) return nullptr;
  std::unique_ptr<Pipe> pipe(new (std::nothrow) Pipe(levels, bands, region, decodeLevel));
  if (!pipe || !pipe->build(levelWidth, levelHeight)) return nullptr;
  return pipe.release();
}

bool Pipe::build(int32_t levelWidth, int32_t levelHeight) {
  rows_.reset(new (std::nothrow) const int32_t *[bands_]);
  if (!rows_) return false;
  if (levels_ == 0) return true;
  // Each level's sizes and window follow from the finer one's, so they are worked out finest first;
  // the segments are made coarsest first, so that each can borrow its coarser one.
  struct Geometry {
    int32_t width, height, a, b;
  };
  std::unique_ptr<Geometry[]> geometry(new (std::nothrow) Geometry[levels_]);
  segs_.reset(new (std::nothrow) std::unique_ptr<PipeSeg>[levels_]);
  if (!geometry || !segs_) return false;
  Geometry g = {levelWidth, levelHeight, region_.x0, region_.x1};
  for (int32_t i = 0; i < levels_; ++i) {
    geometry[i] = g;
    const MG3Lifting::RowWindow w = MG3Lifting::RowWindow::of(g.a, g.b, g.width);
    // The lows this level needs are the columns the coarser one must produce: width 100 with
    // columns 10..20 asks for columns 5..10 of a level 50 wide.
    g = {(g.width + 1) >> 1, (g.height + 1) >> 1, w.lowFirst, w.lowFirst + w.lowCount - 1};
  }
  const int32_t imageLevels = int32_t(levels_) + decodeLevel_;
  PipeSeg *coarser = nullptr;
  for (int32_t i = levels_ - 1; i >= 0; --i) {
    const Geometry &at = geometry[i];
    // Levels count from 1 at the coarsest, so with 3 levels segs_[2] is level 1 and segs_[0] is
    // level 3.
    segs_[i].reset(PipeSeg::create(levels_ - i, at.width, at.height, at.a, at.b, bands_, imageLevels, coarser));
    if (!segs_[i]) return false;
    coarser = segs_[i].get();
  }
  return true;
}

void Pipe::reset() {
  // The segments keep their own last row and would refuse earlier rows if only this one were
  // cleared.
  lastRow_ = region_.y0 - 1;
  for (int32_t i = 0; i < levels_; ++i) segs_[i]->reset();
}

QVStatusCode Pipe::getRows(int32_t r0, int32_t r1, int32_t *const *out, MG3SubbandRowSource &source) {
  // Gaps are allowed; repeats and steps back are not, since the segments keep only a few recent
  // rows.
  if (r0 > r1 || r0 <= lastRow_ || r1 > region_.y1) return QV_STATUS_MG3_BAD_REQUEST;
  const size_t width = size_t(region_.width());
  // At a reduced level the output is the low band the next finer level would use: its residual added.
  const bool residual = levels_ > 0 && decodeLevel_ > 0;
  for (int32_t r = r0; r <= r1; ++r) {
    const size_t at = size_t(r - r0) * width;
    QVStatusCode status;
    if (levels_ == 0) {
      // A source sets nothing for a subband the image lacks, so a pointer left null is what shows
      // it. Here that is an error, as there is nothing else to copy.
      for (uint16_t band = 0; band < bands_; ++band) rows_[band] = nullptr;
      status = source.getBandRows(rows_.get(), 0, r, region_.x0, region_.x1);
      if (status == QV_STATUS_SUCCESS && !rows_[0]) status = QV_STATUS_MG3_BAD_REQUEST;
    } else {
      const int32_t *const *rows;
      status = segs_[0]->row(r, source, rows);
      for (uint16_t band = 0; status == QV_STATUS_SUCCESS && band < bands_; ++band) rows_[band] = rows[band];
    }
    if (status != QV_STATUS_SUCCESS) return status;
    // Copied before the next request, which may overwrite the buffers these pointers name.
    for (uint16_t band = 0; band < bands_; ++band) std::memcpy(out[band] + at, rows_[band], sizeof(int32_t) * width);
    if (residual) {
      for (uint16_t band = 0; band < bands_; ++band) rows_[band] = nullptr;
      status = source.getBandRows(rows_.get(), MG3Subbands::of(levels_ + 1, MG3Subbands::kResidual), r, region_.x0,
                                  region_.x1);
      if (status != QV_STATUS_SUCCESS) return status;
      // Without this residual rows_[0] is still null and the row stands as copied.
      for (uint16_t band = 0; rows_[0] && band < bands_; ++band) MG3Lifting::addTo(out[band] + at, rows_[band], width);
    }
    lastRow_ = r;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane

// The line-based inverse wavelet transform of an MG3 image: turns subband coefficients into the rows of
// one resolution level over a fixed rectangle, pulling coefficients from a row source only as each row
// needs them. One PipeSeg per synthesis level; without synthesis levels it copies subband 0.
#pragma once

#include <cstdint>
#include <memory>

#include "QVStatus.h"
#include "mg3/container/MG3Rect.h"
#include "mg3/transform/PipeSeg.h"

namespace Quovane {

class Pipe {
 public:
  // The fewest samples a level made by a pipe has across and down: narrower or lower levels have too few
  // samples for the lifting steps' neighbours.
  static constexpr int32_t kLeastSide = 3;
  // Whether a pipe can make a level of that size.
  static bool makesLevel(int32_t levelWidth, int32_t levelHeight) {
    return levelWidth >= kLeastSide && levelHeight >= kLeastSide;
  }

  // Whether a pipe of `levels` synthesis levels (0: the lowest level's, of createLowBand) can be made
  // for that level, region and band count, memory given: makesLevel for the level's size, bands not 0,
  // the region inside the level, and decodeLevel within what the levels allow.
  static bool accepts(uint8_t levels, int32_t levelHeight, int32_t levelWidth, uint16_t bands, const MG3Rect &region,
                      int32_t decodeLevel);
  // levels synthesis levels producing a level of levelWidth x levelHeight at decodeLevel (negative:
  // above the image, whose extra levels have no subbands). Null unless levels >= 1 and the pipe is
  // accepted, or when out of memory.
  static Pipe *create(uint8_t levels, int32_t levelHeight, int32_t levelWidth, uint16_t bands, const MG3Rect &region,
                      int32_t decodeLevel);
  // The pipe of the lowest level: subband 0 as it stands (subband 1 is not added).
  static Pipe *createLowBand(int32_t levelHeight, int32_t levelWidth, int32_t decodeLevel, uint16_t bands,
                             const MG3Rect &region);
  ~Pipe();
  Pipe(const Pipe &) = delete;
  Pipe &operator=(const Pipe &) = delete;

  // Rows r0..r1 of the region, every band: out[band] receives the rows one after another, each of the
  // region's width. Rows increase from call to call. QV_STATUS_MG3_BAD_REQUEST for rows outside the
  // region or out of order.
  QVStatusCode getRows(int32_t r0, int32_t r1, int32_t *const *out, MG3SubbandRowSource &source);
  // Forgets every buffered row (the state of a new pipe).
  void reset();

  const MG3Rect &getRegion() const { return region_; }

 private:
  Pipe(uint8_t levels, uint16_t bands, const MG3Rect &region, int32_t decodeLevel);
  // The checks and construction common to both kinds of pipe.
  static Pipe *make(uint8_t levels, int32_t levelHeight, int32_t levelWidth, uint16_t bands, const MG3Rect &region,
                    int32_t decodeLevel);
  bool build(int32_t levelWidth, int32_t levelHeight);

  uint8_t levels_;
  uint16_t bands_;
  MG3Rect region_;
  int32_t decodeLevel_;
  int32_t lastRow_;
  // Finest first; each borrows the next as its coarser level.
  std::unique_ptr<std::unique_ptr<PipeSeg>[]> segs_;
  std::unique_ptr<const int32_t *[]> rows_;
};

}  // namespace Quovane

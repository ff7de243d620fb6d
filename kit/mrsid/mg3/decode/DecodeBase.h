// The source of an image's wavelet coefficients for its pipe: answers rows of subbands from its strip
// cache, which decodes what it lacks through the rectangle decoder below it: the subblocks behind a
// rectangle of a subband, their planes read from the plane store and run through the bit-plane decoder,
// side by side on the worker pool current when the base was made.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIInterruptDelegate.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3Rect.h"
#include "mg3/decode/DecodeStripCache.h"
#include "mg3/decode/RectDecoder.h"
#include "mg3/decode/SubbandReach.h"
#include "mg3/planes/MG3PlaneStoreClient.h"
#include "mg3/transform/MG3SubbandRowSource.h"

namespace Quovane {

class DecodeBase : public MG3SubbandRowSource {
 public:
  // All three are borrowed; the interrupt delegate may be null.
  DecodeBase(const MG3ImageInfo &info, MG3PlaneStoreClient *client, QVIInterruptDelegate *interrupt);
  ~DecodeBase() override;

  // A subband the image does not have sets nothing and answers QV_STATUS_SUCCESS;
  // QV_STATUS_MG3_BAD_REQUEST for a row or columns outside the subband.
  QVStatusCode getBandRows(const int32_t **rows, int32_t subband, int32_t row, int32_t x0, int32_t x1) override;
  // Decodes every subblock of the subband that crosses the rectangle into out[band], rows of the
  // rectangle's width one after another. The interrupt delegate is asked after every subblock.
  QVStatusCode decodeRect(int32_t *const *out, uint8_t subband, const MG3Rect &rect);
  // The scene that a pipe of `synthesis` levels will read next: the region of a level levelWidth x
  // levelHeight at decodeLevel. The strips the scene will read are then decoded ahead of its requests.
  void planScene(uint8_t synthesis, int32_t decodeLevel, int32_t levelWidth, int32_t levelHeight,
                 const MG3Rect &region);
  // Drops every decoded strip.
  void clearCache();
  void setInterruptDelegate(QVIInterruptDelegate *interrupt) { decoder_.setInterruptDelegate(interrupt); }

  // Strips and subblocks decoded since the base was made (for tests and benchmarks).
  uint64_t getStripsDecoded() const { return stripsBefore_ + (cache_ ? cache_->getStripsDecoded() : 0); }
  uint64_t getSubblocksDecoded() const { return decoder_.getSubblocksDecoded(); }

  uint16_t getSubblockSize() const;
  // Copies columns x0..x1 of a row of the subband, every band, through the strip cache into
  // pixel-interleaved values: band b of column x goes to destination[(x - x0) x sampleStride + b].
  // QV_STATUS_MG3_BAD_REQUEST for a subband the image does not have, a row or columns outside the
  // subband, or a stride narrower than the bands.
  QVStatusCode copyBandRow(int32_t *destination, size_t sampleStride, int32_t subband, int32_t row, int32_t x0,
                           int32_t x1);
  // Copies rows y0..y1, columns x0..x1 of the subband through the strip cache into out[band]: row y
  // starts at out[band] + (y - y0 + rowOffset) x rowStride + columnOffset. Refuses what copyBandRow does,
  // and a row stride narrower than the columns past the column offset.
  QVStatusCode copyRect(int32_t *const *out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t subband,
                        size_t rowStride, size_t columnOffset, size_t rowOffset);

 private:
  QVStatusCode makeCache();

  const MG3ImageInfo &info_;
  // Declared before the cache, which borrows it and goes first.
  RectDecoder decoder_;
  std::unique_ptr<DecodeStripCache> cache_;
  std::unique_ptr<MG3SubbandReach[]> reach_;
  uint64_t stripsBefore_ = 0;
};

}  // namespace Quovane

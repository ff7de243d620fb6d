// The source of an image's wavelet coefficients for its pipe: answers rows of subbands from its strip
// cache, and decodes the subblocks behind a rectangle of a subband, reading their planes from the plane
// store and running the bit-plane decoder. Everything a subblock needs is pooled and reused.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIInterruptDelegate.h"
#include "mg3/coding/SubblockDecode.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3Rect.h"
#include "mg3/decode/DecodeStripCache.h"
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
  // Drops every decoded strip.
  void clearCache();
  void setInterruptDelegate(QVIInterruptDelegate *interrupt) { interrupt_ = interrupt; }

  // Strips and subblocks decoded since the base was made (for tests and benchmarks).
  uint64_t getStripsDecoded() const { return stripsBefore_ + (cache_ ? cache_->getStripsDecoded() : 0); }
  uint64_t getSubblocksDecoded() const { return subblocksDecoded_; }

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
  QVStatusCode decodeSubblock(uint8_t subband, uint32_t index, const MG3Rect &rect, int32_t *const *out);
  bool reserve(size_t values);

  const MG3ImageInfo &info_;
  MG3PlaneStoreClient *client_;
  QVIInterruptDelegate *interrupt_;
  std::unique_ptr<DecodeStripCache> cache_;
  uint64_t stripsBefore_ = 0;
  uint64_t subblocksDecoded_ = 0;
  SubblockDecode decoder_;
  std::unique_ptr<MG3PlaneDesc[]> records_;
  std::unique_ptr<int32_t *[]> outputs_;
  // A subblock that crosses the edge of a request decodes here whole; only its overlap is copied.
  std::unique_ptr<int32_t[]> temporary_;
  size_t temporaryCapacity_ = 0;
};

}  // namespace Quovane

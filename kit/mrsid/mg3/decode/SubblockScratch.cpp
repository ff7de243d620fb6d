/*
 * Decodes one subblock and delivers the samples that fall inside a rectangle. decode takes one of
 * three paths: zeros when no plane is present, a direct decode when the subblock lies wholly
 * inside, or a decode into temporary_ followed by a copy of the overlap. The buffers grow to the
 * largest size asked for and are then reused.
 */
#include "mg3/decode/SubblockScratch.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "QVICheckedSize.h"
#include "mg3/container/MG3RectOps.h"

namespace Quovane {

// Old contents are not carried over, and a failed allocation sets that capacity to 0 so that the
// next call retries. Passing 0 values leaves the temporary buffer alone.
bool SubblockScratch::reserve(uint16_t bands, size_t values) {
  if (bands > outputCapacity_) {
    outputs_.reset(new (std::nothrow) int32_t *[bands]);
    outputCapacity_ = outputs_ ? bands : 0;
    if (!outputs_) return false;
  }
  if (values > temporaryCapacity_) {
    temporary_.reset(new (std::nothrow) int32_t[values]);
    temporaryCapacity_ = temporary_ ? values : 0;
    if (!temporary_) return false;
  }
  return true;
}

// Growing replaces the array, which makes a pointer from an earlier call invalid.
MG3PlaneDesc *SubblockScratch::records(uint16_t bands) {
  const size_t count = size_t(bands) * SubblockDecode::kPlanes;
  if (count > recordCapacity_) {
    records_.reset(new (std::nothrow) MG3PlaneDesc[count]);
    recordCapacity_ = records_ ? count : 0;
  }
  return records_.get();
}

QVStatusCode SubblockScratch::decode(const MG3ImageInfo &info, uint8_t subband, uint32_t index, const MG3Rect &rect,
                                     const MG3PlaneDesc *records, int32_t *const *out, bool &decoded) {
  decoded = false;
  MG3Rect block;
  info.subblockRect(subband, index, block);
  const MG3Rect overlap = MG3RectOps::intersection(block, rect);
  if (MG3RectOps::isEmpty(overlap)) return QV_STATUS_SUCCESS;
  const uint16_t bands = info.getBands();
  const size_t stride = size_t(rect.width());
  const size_t columns = size_t(overlap.width()), offset = size_t(overlap.x0 - rect.x0);
  if (!SubblockDecode::hasPresentPlanes(records, bands)) {
    // Nothing stored: zeros, without running the decoder.
    for (uint16_t b = 0; b < bands; ++b)
      for (int32_t y = overlap.y0; y <= overlap.y1; ++y)
        std::memset(out[b] + size_t(y - rect.y0) * stride + offset, 0, columns * sizeof(int32_t));
    return QV_STATUS_SUCCESS;
  }
  SubblockDesc desc;
  makeSubblockDesc(desc, info, subband, index);
  decoder_.setDesc(desc);
  decoded = true;
  const bool inPlace = overlap == block;
  const size_t width = size_t(block.width()), perBand = width * size_t(block.height());
  size_t bytes;
  // The product is checked in bytes and turned back into samples: 64 x 64 in 3 bands is 49152
  // bytes, or 12288 values.
  if (!checkedMul(perBand, bands, sizeof(int32_t), bytes) || !reserve(bands, inPlace ? 0 : bytes / sizeof(int32_t)))
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  if (inPlace) {
    for (uint16_t b = 0; b < bands; ++b) outputs_[b] = out[b] + size_t(block.y0 - rect.y0) * stride + offset;
    return decoder_.decode(records, outputs_.get(), stride);
  }
  // Here the bands lie one after another with rows as wide as the subblock, not the rectangle.
  for (uint16_t b = 0; b < bands; ++b) outputs_[b] = temporary_.get() + size_t(b) * perBand;
  const QVStatusCode status = decoder_.decode(records, outputs_.get(), width);
  if (status != QV_STATUS_SUCCESS) return status;
  // If the subblock spans x 64 to 127 and the rectangle starts at 100, copying begins at column 36
  // and takes 28 samples a row.
  const size_t from = size_t(overlap.x0 - block.x0);
  for (uint16_t b = 0; b < bands; ++b)
    for (int32_t y = overlap.y0; y <= overlap.y1; ++y)
      std::memcpy(out[b] + size_t(y - rect.y0) * stride + offset, outputs_[b] + size_t(y - block.y0) * width + from,
                  columns * sizeof(int32_t));
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane

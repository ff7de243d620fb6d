/*
 * Rebuilds the coefficients of one subblock from its coded planes, band after band. begin checks
 * the window, clears the outputs and has the base class find the plane runs; decodePlanesUpTo then
 * feeds planes to decodePlane, which gathers the bits as sign and magnitude directly in the output
 * arrays; finish turns them into signed integers. The order matters: the passes OR into zeroed
 * outputs, and the flag buffer serves one band at a time.
 */
#include "mg3/coding/SubblockDecode.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "mg3/coding/MG3ContextTables.h"
#include "mg3/coding/SubblockPlanePass.h"

namespace Quovane {

bool SubblockDecode::hasPresentPlanes(const MG3PlaneDesc *records, uint16_t bands) {
  for (size_t i = 0, n = size_t(bands) * kPlanes; i < n; ++i)
    if (records[i].isPresent()) return true;
  return false;
}

QVStatusCode SubblockDecode::begin(const MG3PlaneDesc *records, int32_t *const *outputs, size_t stride) {
  const SubblockDesc &d = desc_;
  if (d.width > kMaxSubblockSize || d.height > kMaxSubblockSize) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  if (!d.isWindowEmpty() && (d.x0 < 0 || d.y0 < 0 || d.x1 >= d.width || d.y1 >= d.height))
    return QV_STATUS_MG3_BAD_REQUEST;
  // Two spare words on every side let a coefficient at the edge mark its neighbours without a
  // bounds test; a 64 x 64 subblock takes 68 x 68 words.
  const size_t flagWords = (size_t(d.width) + 4) * (size_t(d.height) + 4);
  if (flagWords > flagCapacity_) {
    flags_.reset(new (std::nothrow) uint16_t[flagWords]);
    flagCapacity_ = flags_ ? flagWords : 0;
    if (!flags_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  if (!start(records)) return QV_STATUS_MG3_OUT_OF_MEMORY;
  for (uint16_t b = 0; b < d.bands; ++b)
    for (uint16_t y = 0; y < d.height; ++y) std::memset(outputs[b] + y * stride, 0, size_t(d.width) * sizeof(int32_t));
  // No 16-bit band number equals this, so band 0 clears the flags left by the previous subblock.
  flagsBand_ = UINT32_MAX;
  records_ = records;
  outputs_ = outputs;
  stride_ = stride;
  return QV_STATUS_SUCCESS;
}

QVStatusCode SubblockDecode::decode(const MG3PlaneDesc *records, int32_t *const *outputs, size_t stride) {
  const QVStatusCode status = begin(records, outputs, stride);
  if (status != QV_STATUS_SUCCESS || desc_.isWindowEmpty()) return status;
  for (uint16_t b = 0; b < desc_.bands; ++b) {
    if (getFirstPlane(b) < kPlanes) {
      QVMQDecoder decoder;
      decodePlanesUpTo(decoder, getLastPlanes());
    }
    nextBand();
  }
  finish();
  return QV_STATUS_SUCCESS;
}

void SubblockDecode::decodePlanesUpTo(QVMQDecoder &decoder, const uint8_t *limits) {
  const uint16_t b = getBand();
  if (!records_ || b >= desc_.bands || getFirstPlane(b) >= kPlanes) return;
  while (getPlane() < getFirstPlane(b)) advancePlane();
  // With a run of planes 3 to 9 and a limit of 5, planes 3, 4 and 5 are decoded and the cursor
  // rests on 6, where the next call resumes.
  const unsigned last = std::min<unsigned>(limits[b], getLastPlane(b));
  for (; getPlane() <= last; advancePlane())
    if (!decodePlane(decoder, records_[size_t(b) * kPlanes + getPlane()])) break;
}

bool SubblockDecode::decodePlane(QVMQDecoder &decoder, const MG3PlaneDesc &plane) {
  const SubblockDesc &d = desc_;
  const uint16_t b = getBand();
  if (!outputs_ || b >= d.bands || d.isWindowEmpty() || getBit() == 0) return true;
  const ptrdiff_t flagStride = ptrdiff_t(d.width) + 4;
  // Flags must survive from plane to plane within a band, as they tell which coefficients are
  // already significant.
  if (flagsBand_ != b) {
    std::memset(flags_.get(), 0, (size_t(d.width) + 4) * (size_t(d.height) + 4) * sizeof(uint16_t));
    flagsBand_ = b;
  }
  const SubblockPlanePass pass{flags_.get() + 2 * flagStride + 2,
                               flagStride,
                               reinterpret_cast<uint32_t *>(outputs_[b]),
                               static_cast<ptrdiff_t>(stride_),
                               d.x0,
                               d.x1,
                               d.y0,
                               d.y1,
                               getBit(),
                               MG3ContextTables::zeroCoding(MG3ContextTables::zeroCodingKindOf(d.subband))};
  if (plane.isRaw())
    decodeRawPlane(pass, plane.data, plane.length);
  else
    decodeMQPlane(pass, decoder, plane.data, plane.length);
  return true;
}

void SubblockDecode::finish() {
  const SubblockDesc &d = desc_;
  if (!outputs_ || d.isWindowEmpty()) return;
  // The window and strides in locals: the stores below could alias the members otherwise.
  const int32_t x0 = d.x0, x1 = d.x1, y0 = d.y0, y1 = d.y1;
  const uint32_t width = d.width;
  const size_t stride = stride_;
  for (uint16_t b = 0; b < d.bands; ++b) {
    if (getFirstPlane(b) >= kPlanes) continue;
    const unsigned last = getLastPlane(b);
    // With last 28 the missing planes carry 4, 2 and 1, half is 4, and the offset is 3 or 4,
    // either side of the midpoint 3.5.
    const uint32_t half = last < 31 ? 1u << (30 - last) : 0;
    // The offset at an even running index, and what an odd one adds to it.
    const uint32_t evenOffset = half ? half - 1 : 0, oddStep = half ? 1 : 0;
    uint32_t *values = reinterpret_cast<uint32_t *>(outputs_[b]);
    // Without branches, by masks, so that the compiler can work on several coefficients at once.
    for (int32_t y = y0; y <= y1; ++y) {
      uint32_t *v = values + y * stride;
      const uint32_t rowStart = uint32_t(y) * width;
      for (int32_t x = x0; x <= x1; ++x) {
        const uint32_t u = v[x];
        const uint32_t nonZero = 0u - uint32_t{u != 0};
        const uint32_t offset = evenOffset + ((rowStart + uint32_t(x)) & oddStep);
        const uint32_t magnitude = (u & 0x7FFFFFFFu) + (offset & nonZero);
        const uint32_t negative = 0u - (u >> 31);
        // For a set sign bit the mask is all ones, and inverting then subtracting it negates:
        // 0x80000008 with offset 4 gives 12, then -12.
        v[x] = (magnitude ^ negative) - negative;
      }
    }
  }
  // The values are now two's complement, so a second call must not convert them again; the null
  // outputs make it return early.
  records_ = nullptr;
  outputs_ = nullptr;
}

}  // namespace Quovane

#include "mg3/coding/SubblockDecode.h"

#include <cstring>
#include <new>

#include "mg3/coding/MG3ContextTables.h"
#include "mg3/coding/QVMQDecoder.h"
#include "mg3/coding/SubblockPlanePass.h"

namespace Quovane {

bool SubblockDecode::hasPresentPlanes(const MG3PlaneDesc *records, uint16_t bands) {
  for (size_t i = 0, n = size_t(bands) * kPlanes; i < n; ++i)
    if (records[i].isPresent()) return true;
  return false;
}

QVStatusCode SubblockDecode::decode(const MG3PlaneDesc *records, int32_t *const *outputs, size_t stride) {
  const SubblockDesc &d = desc_;
  if (d.width > kMaxSubblockSize || d.height > kMaxSubblockSize) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  if (!d.isWindowEmpty() && (d.x0 < 0 || d.y0 < 0 || d.x1 >= d.width || d.y1 >= d.height))
    return QV_STATUS_MG3_BAD_REQUEST;
  const size_t flagWords = (size_t(d.width) + 4) * (size_t(d.height) + 4);
  if (flagWords > flagCapacity_) {
    flags_.reset(new (std::nothrow) uint16_t[flagWords]);
    flagCapacity_ = flags_ ? flagWords : 0;
    if (!flags_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  for (uint16_t b = 0; b < d.bands; ++b) {
    uint32_t *values = reinterpret_cast<uint32_t *>(outputs[b]);
    for (uint16_t y = 0; y < d.height; ++y) std::memset(values + y * stride, 0, size_t(d.width) * sizeof *values);
    if (!d.isWindowEmpty()) decodeBand(records + size_t(b) * kPlanes, values, stride);
  }
  return QV_STATUS_SUCCESS;
}

void SubblockDecode::decodeBand(const MG3PlaneDesc *planes, uint32_t *values, size_t stride) {
  // The first run of present planes; planes after a gap are not read. Plane 0 holds no magnitude bit, so
  // decoding starts at plane 1 whatever the run's first plane.
  unsigned first = 0;
  while (first < kPlanes && !planes[first].isPresent()) ++first;
  if (first == kPlanes) return;
  unsigned last = first;
  while (last + 1 < kPlanes && planes[last + 1].isPresent()) ++last;

  const SubblockDesc &d = desc_;
  const ptrdiff_t flagStride = ptrdiff_t(d.width) + 4;
  std::memset(flags_.get(), 0, (size_t(d.width) + 4) * (size_t(d.height) + 4) * sizeof(uint16_t));
  SubblockPlanePass pass{flags_.get() + 2 * flagStride + 2,
                         flagStride,
                         values,
                         static_cast<ptrdiff_t>(stride),
                         d.x0,
                         d.x1,
                         d.y0,
                         d.y1,
                         0,
                         MG3ContextTables::zeroCoding(MG3ContextTables::zeroCodingKindOf(d.subband))};
  QVMQDecoder decoder;
  for (unsigned p = first > 1 ? first : 1; p <= last; ++p) {
    const MG3PlaneDesc &plane = planes[p];
    pass.bit = 1u << (31 - p);
    if (plane.isRaw())
      decodeRawPlane(pass, plane.data, plane.length);
    else
      decodeMQPlane(pass, decoder, plane.data, plane.length);
  }

  // Sign-magnitude to two's complement, and the midpoint of what the missing planes would have told.
  const uint32_t half = last < 31 ? 1u << (30 - last) : 0;
  for (int32_t y = d.y0; y <= d.y1; ++y) {
    uint32_t *v = values + y * stride;
    for (int32_t x = d.x0; x <= d.x1; ++x) {
      uint32_t u = v[x];
      if (u == 0) continue;
      const uint32_t offset = half ? half - ((uint32_t(y) * d.width + uint32_t(x)) % 2 == 0 ? 1 : 0) : 0;
      const uint32_t magnitude = (u & 0x7FFFFFFFu) + offset;
      v[x] = (u >> 31) ? 0u - magnitude : magnitude;
    }
  }
}

}  // namespace Quovane

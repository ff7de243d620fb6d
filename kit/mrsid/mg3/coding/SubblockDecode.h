// Turns the plane records of one subblock into signed 32-bit wavelet coefficients for every band: per
// band, a fresh MQ decoder over the first run of present planes (plane p carries bit 2^(31-p); plane 0 is
// never decoded), then sign-magnitude to two's complement and, for a band whose planes stop before plane
// 31, the midpoint offset. One object serves any number of subblocks in turn: its flag buffer is kept and
// only the part in use is cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "QVStatus.h"
#include "mg3/coding/SubblockDesc.h"
#include "mg3/planes/MG3PlaneDesc.h"

namespace Quovane {

class SubblockDecode {
 public:
  // Records per band: record band x kPlanes + p holds plane p.
  static const unsigned kPlanes = 32;
  // The largest subblock side decoded; larger ones (a flag buffer of gigabytes) are refused with 2006.
  static const uint16_t kMaxSubblockSize = 4096;

  SubblockDecode() = default;
  explicit SubblockDecode(const SubblockDesc &desc) : desc_(desc) {}
  SubblockDecode(const SubblockDecode &) = delete;
  SubblockDecode &operator=(const SubblockDecode &) = delete;

  // Aims the decoder at another subblock.
  void setDesc(const SubblockDesc &desc) { desc_ = desc; }
  const SubblockDesc &getDesc() const { return desc_; }

  // Decodes every band b into outputs[b], which points at the subblock's coefficient (0, 0) with rows
  // `stride` coefficients apart: the whole width x height area is written, zeros outside the window.
  // records holds bands x kPlanes records. 2006 for a subblock larger than kMaxSubblockSize, 2009 for a
  // window outside the subblock, 2012 when the flag buffer cannot be allocated.
  QVStatusCode decode(const MG3PlaneDesc *records, int32_t *const *outputs, size_t stride);

  // True when some band of the records has a present plane; a subblock without one decodes as zeros.
  static bool hasPresentPlanes(const MG3PlaneDesc *records, uint16_t bands);

 private:
  void decodeBand(const MG3PlaneDesc *records, uint32_t *values, size_t stride);

  SubblockDesc desc_;
  std::unique_ptr<uint16_t[]> flags_;
  size_t flagCapacity_ = 0;
};

}  // namespace Quovane

// Turns the plane records of one subblock into signed 32-bit wavelet coefficients for every band: per
// band, a fresh MQ decoder over the first run of present planes (plane p carries bit 2^(31-p); plane 0 is
// never decoded), then sign-magnitude to two's complement and, for a band whose planes stop before plane
// 31, the midpoint offset. One object serves any number of subblocks in turn: its flag buffer is kept and
// only the part in use is cleared. The flags of a band are needed only while its planes are decoded, and
// the cursor never returns to an earlier band, so one buffer serves every band, cleared as a band begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "QVStatus.h"
#include "mg3/coding/QVMQDecoder.h"
#include "mg3/coding/Subblock.h"
#include "mg3/coding/SubblockDesc.h"
#include "mg3/planes/MG3PlaneDesc.h"

namespace Quovane {

class SubblockDecode : public Subblock {
 public:
  // The largest subblock side decoded; larger ones (a flag buffer of gigabytes) are refused with
  // QV_STATUS_MG3_UNSUPPORTED_FORMAT.
  static const uint16_t kMaxSubblockSize = 4096;

  SubblockDecode() = default;
  explicit SubblockDecode(const SubblockDesc &desc) : Subblock(desc) {}

  // Decodes every band b into outputs[b], which points at the subblock's coefficient (0, 0) with rows
  // `stride` coefficients apart: the whole width x height area is written, zeros outside the window.
  // records holds bands x kPlanes records. QV_STATUS_MG3_UNSUPPORTED_FORMAT for a subblock larger than
  // kMaxSubblockSize, QV_STATUS_MG3_BAD_REQUEST for a window outside the subblock,
  // QV_STATUS_MG3_OUT_OF_MEMORY when the flag buffer cannot be allocated.
  QVStatusCode decode(const MG3PlaneDesc *records, int32_t *const *outputs, size_t stride);

  // The steps of decode, for a caller that drives the planes itself. begin zeroes the outputs, takes the
  // records and outputs (borrowed until finish) and puts the cursor on band 0 (statuses as decode).
  QVStatusCode begin(const MG3PlaneDesc *records, int32_t *const *outputs, size_t stride);
  // Decodes the current band's present planes from the cursor on, first moving up to the band's first
  // present plane, while the plane exceeds neither limits[band] (one entry per band) nor the band's last
  // plane; the cursor stays on the plane after the last one decoded. The decoder carries the band's
  // contexts from plane to plane.
  virtual void decodePlanesUpTo(QVMQDecoder &decoder, const uint8_t *limits);
  // One pass of the cursor's plane over the window of the current band, MQ-coded on the decoder or raw,
  // as the record says. Raw planes are read in place, so it never fails and answers true.
  virtual bool decodePlane(QVMQDecoder &decoder, const MG3PlaneDesc &plane);
  // Sign-magnitude to two's complement, and the midpoint of what the missing planes would have told, for
  // every band that has present planes.
  void finish();

  // True when some band of the records has a present plane; a subblock without one decodes as zeros.
  static bool hasPresentPlanes(const MG3PlaneDesc *records, uint16_t bands);

 private:
  std::unique_ptr<uint16_t[]> flags_;
  size_t flagCapacity_ = 0;
  // The band whose flags the buffer holds; none (above any band) when it must be cleared first.
  uint32_t flagsBand_ = UINT32_MAX;
  const MG3PlaneDesc *records_ = nullptr;
  int32_t *const *outputs_ = nullptr;
  size_t stride_ = 0;
};

}  // namespace Quovane

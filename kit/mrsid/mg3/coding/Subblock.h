// Where the decoding of one subblock stands: its descriptor, each band's first run of present planes,
// and the cursor (band, bit plane and magnitude bit) that the decoding moves band by band and plane by
// plane. Plane p carries the magnitude bit 2^(31 - p); plane 0 carries none and is never decoded.
#pragma once

#include <cstdint>
#include <memory>

#include "mg3/coding/SubblockDesc.h"
#include "mg3/planes/MG3PlaneDesc.h"

namespace Quovane {

class Subblock {
 public:
  // Records per band: record band x kPlanes + p holds plane p.
  static const unsigned kPlanes = 32;

  Subblock() = default;
  explicit Subblock(const SubblockDesc &desc) : desc_(desc) {}
  virtual ~Subblock() = default;
  Subblock(const Subblock &) = delete;
  Subblock &operator=(const Subblock &) = delete;

  // Aims the cursor at another subblock.
  void setDesc(const SubblockDesc &desc) { desc_ = desc; }
  const SubblockDesc &getDesc() const { return desc_; }

  // To the next band, at the smallest first present plane of all bands (plane 1 when that is plane 0)
  // with its magnitude bit; past plane 31 the bit is 0.
  virtual void nextBand();

  uint16_t getBand() const { return band_; }
  unsigned getPlane() const { return plane_; }
  uint32_t getBit() const { return bit_; }
  // A band's first present plane and the last plane of the run of present planes from it (planes
  // after a gap do not count); 32 and 31 for a band without present planes. Valid after start.
  unsigned getFirstPlane(uint16_t band) const { return first_[band]; }
  unsigned getLastPlane(uint16_t band) const { return last_[band]; }
  // Every band's last plane, one entry per band.
  const uint8_t *getLastPlanes() const { return last_; }

 protected:
  // Finds every band's run in records (bands x kPlanes) and puts the cursor on band 0 at plane 1.
  // False when the runs cannot be held (out of memory).
  bool start(const MG3PlaneDesc *records);
  // One plane on: the magnitude bit halves.
  void advancePlane() {
    ++plane_;
    bit_ >>= 1;
  }

  SubblockDesc desc_;

 private:
  void moveTo(unsigned plane) {
    plane_ = uint8_t(plane);
    bit_ = plane < kPlanes ? 1u << (31 - plane) : 0;
  }

  std::unique_ptr<uint8_t[]> runs_;
  uint32_t runCapacity_ = 0;
  uint8_t *first_ = nullptr;
  uint8_t *last_ = nullptr;
  unsigned lowestFirst_ = kPlanes;
  uint16_t band_ = 0;
  uint8_t plane_ = 0;
  uint32_t bit_ = 0x80000000u;
};

}  // namespace Quovane

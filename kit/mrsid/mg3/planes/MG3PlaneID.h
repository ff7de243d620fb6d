// Names one stored bit plane of an MG3 image: subband, subblock within the subband, band and plane. Ids
// order by a 64-bit key; the id with every field at its maximum stands for "any".
#pragma once

#include <cstdint>
#include <string>

#include "QVIOStreamInf.h"

namespace Quovane {

class MG3ImageInfo;

struct MG3PlaneID {
  static const uint8_t kAnySubband = 255;
  static const uint32_t kAnySubblock = 0xFFFFFFFFu;
  static const uint16_t kAnyBand = 0xFFFF;
  static const uint8_t kAnyPlane = 255;

  uint8_t subband = kAnySubband;
  uint32_t subblock = kAnySubblock;
  uint16_t band = kAnyBand;
  uint8_t plane = kAnyPlane;

  MG3PlaneID() = default;
  MG3PlaneID(uint8_t subbandIn, uint32_t subblockIn, uint16_t bandIn, uint8_t planeIn)
      : subband(subbandIn), subblock(subblockIn), band(bandIn), plane(planeIn) {}
  explicit MG3PlaneID(uint64_t key)
      : subband(static_cast<uint8_t>(key >> 56)),
        subblock(static_cast<uint32_t>(key >> 24)),
        band(static_cast<uint16_t>(key >> 8)),
        plane(static_cast<uint8_t>(key)) {}

  uint64_t getKey() const { return uint64_t(subband) << 56 | uint64_t(subblock) << 24 | uint64_t(band) << 8 | plane; }
  // -1, 0 or 1 as this id's key is less than, equal to or greater than the other's.
  int compare(const MG3PlaneID &other) const {
    const uint64_t a = getKey(), b = other.getKey();
    return a < b ? -1 : a > b ? 1 : 0;
  }
  // Within one subblock: this (band, plane) comes at or before the given one in storage order.
  bool precedesOrEquals(uint16_t wantedBand, uint8_t wantedPlane) const {
    return band < wantedBand || (band == wantedBand && plane <= wantedPlane);
  }
  // "<subband.subblock.band.plane>"
  std::string toString() const;
  // Inside the image's subbands, subblock grids, bands and planes per band.
  bool isValid(const MG3ImageInfo &info) const;
  // The 8-byte form: subband, subblock (big-endian 32-bit), band (big-endian 16-bit), plane. False on a
  // short transfer.
  bool read(QVIOStreamInf &stream);
  bool write(QVIOStreamInf &stream) const;
};

}  // namespace Quovane

/*
 * Prints plane ids, checks them against an image's dimensions and moves them to and from their
 * 8-byte stream form.
 */
#include "mg3/planes/MG3PlaneID.h"

#include <cstdio>

#include "mg3/container/MG3BigEndian.h"
#include "mg3/container/MG3ImageInfo.h"

namespace Quovane {

std::string MG3PlaneID::toString() const {
  // The longest text, <255.4294967295.65535.255>, takes 27 bytes with its terminator.
  char text[48];
  std::snprintf(text, sizeof text, "<%u.%u.%u.%u>", unsigned(subband), unsigned(subblock), unsigned(band),
                unsigned(plane));
  return text;
}

bool MG3PlaneID::isValid(const MG3ImageInfo &info) const {
  if (subband >= info.getSubbandCount()) return false;
  const MG3LevelEntry &e = info.entry(subband);
  // The product is taken in 64 bits because rows times columns may exceed 32.
  return subblock < uint64_t(e.rows) * e.columns && band < info.getBands() && plane < info.getPlanesPerBand();
}

bool MG3PlaneID::read(QVIOStreamInf &stream) {
  // Read into locals first, so that a short read leaves this id unchanged.
  uint8_t s, p;
  uint32_t k;
  uint16_t b;
  if (!MG3BigEndian::readU8(stream, s) || !MG3BigEndian::readU32(stream, k) || !MG3BigEndian::readU16(stream, b) ||
      !MG3BigEndian::readU8(stream, p))
    return false;
  *this = MG3PlaneID(s, k, b, p);
  return true;
}

bool MG3PlaneID::write(QVIOStreamInf &stream) const {
  return MG3BigEndian::writeU8(stream, subband) && MG3BigEndian::writeU32(stream, subblock) &&
         MG3BigEndian::writeU16(stream, band) && MG3BigEndian::writeU8(stream, plane);
}

}  // namespace Quovane

// One field of a TIFF image file directory: tag, field type, value count and the values in this
// machine's byte order. The kit keeps GeoTIFF tags in such fields so that libgeotiff can read them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace Quovane {

// The TIFF field types (not libgeotiff's own type numbers).
enum QVTiffType : uint16_t {
  QV_TIFF_BYTE = 1,
  QV_TIFF_ASCII = 2,
  QV_TIFF_SHORT = 3,
  QV_TIFF_LONG = 4,
  QV_TIFF_RATIONAL = 5,
  QV_TIFF_SBYTE = 6,
  QV_TIFF_UNDEFINED = 7,
  QV_TIFF_SSHORT = 8,
  QV_TIFF_SLONG = 9,
  QV_TIFF_SRATIONAL = 10,
  QV_TIFF_FLOAT = 11,
  QV_TIFF_DOUBLE = 12,
};

// Bytes per value of a field type; 0 for a type TIFF does not define.
uint32_t tiffTypeSize(uint16_t type);

struct QVTiffEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  // Where the values were last written, when they do not fit in the entry itself.
  uint32_t valueOffset = 0;
  // count x tiffTypeSize(type) bytes.
  std::vector<uint8_t> values;

  template <typename T>
  T valueAt(uint32_t index) const {
    T value;
    memcpy(&value, values.data() + static_cast<size_t>(index) * sizeof(T), sizeof(T));
    return value;
  }
};

}  // namespace Quovane

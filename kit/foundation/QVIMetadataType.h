// The value type of a metadata item. The 64-bit integers come before the floating-point types,
// unlike the sample types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

enum QVIMetadataType : int32_t {
  QVI_METADATA_UINT8 = 1,
  QVI_METADATA_SINT8 = 2,
  QVI_METADATA_UINT16 = 3,
  QVI_METADATA_SINT16 = 4,
  QVI_METADATA_UINT32 = 5,
  QVI_METADATA_SINT32 = 6,
  QVI_METADATA_UINT64 = 7,
  QVI_METADATA_SINT64 = 8,
  QVI_METADATA_FLOAT32 = 9,
  QVI_METADATA_FLOAT64 = 10,
  QVI_METADATA_ASCII = 11
};

// "UINT8" ... "ASCII"; null for a value that is no type.
const char *metadataTypeName(QVIMetadataType type);
// Bytes of one element (a text pointer for ASCII); 0 for a value that is no type.
size_t metadataTypeNumBytes(QVIMetadataType type);

}  // namespace Quovane

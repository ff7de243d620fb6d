/*
 * Maps a metadata value type to its name text and to its element size, through two independent
 * switches that must both gain a case when the enumeration grows.
 */
#include "QVIMetadataType.h"

namespace Quovane {

const char *metadataTypeName(QVIMetadataType type) {
  switch (type) {
    case QVI_METADATA_UINT8:
      return "UINT8";
    case QVI_METADATA_SINT8:
      return "SINT8";
    case QVI_METADATA_UINT16:
      return "UINT16";
    case QVI_METADATA_SINT16:
      return "SINT16";
    case QVI_METADATA_UINT32:
      return "UINT32";
    case QVI_METADATA_SINT32:
      return "SINT32";
    case QVI_METADATA_UINT64:
      return "UINT64";
    case QVI_METADATA_SINT64:
      return "SINT64";
    case QVI_METADATA_FLOAT32:
      return "FLOAT32";
    case QVI_METADATA_FLOAT64:
      return "FLOAT64";
    case QVI_METADATA_ASCII:
      return "ASCII";
  }
  // The enumeration can hold any int32_t, so 0 or 12, say, match no case and arrive here.
  return nullptr;
}

size_t metadataTypeNumBytes(QVIMetadataType type) {
  switch (type) {
    case QVI_METADATA_UINT8:
    case QVI_METADATA_SINT8:
      return 1;
    case QVI_METADATA_UINT16:
    case QVI_METADATA_SINT16:
      return 2;
    case QVI_METADATA_UINT32:
    case QVI_METADATA_SINT32:
    case QVI_METADATA_FLOAT32:
      return 4;
    case QVI_METADATA_UINT64:
    case QVI_METADATA_SINT64:
    case QVI_METADATA_FLOAT64:
      return 8;
    case QVI_METADATA_ASCII:
      // The size of the pointer, not the length of the text: 8 on a 64-bit platform.
      return sizeof(char *);
  }
  return 0;
}

}  // namespace Quovane

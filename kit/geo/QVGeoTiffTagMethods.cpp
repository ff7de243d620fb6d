#include "QVGeoTiffTagMethods.h"

#include <climits>
#include <cstring>

#include "geo_tiffp.h"

namespace Quovane {

namespace {

// The TIFF field type in which the directory keeps each tag libgeotiff asks for.
uint16_t storedType(uint16_t tag) {
  switch (tag) {
    case QV_TIFFTAG_MODEL_PIXEL_SCALE:
    case QV_TIFFTAG_MODEL_TIEPOINT:
    case QV_TIFFTAG_MODEL_TRANSFORMATION:
    case QV_TIFFTAG_GEO_DOUBLE_PARAMS:
      return QV_TIFF_DOUBLE;
    case QV_TIFFTAG_GEO_KEY_DIRECTORY:
      return QV_TIFF_SHORT;
    case QV_TIFFTAG_GEO_ASCII_PARAMS:
      return QV_TIFF_ASCII;
    default:
      return 0;
  }
}

// libgeotiff hands the directory back as the TIFF handle it was given.
QVTiffDirectory &directoryOf(tiff_t *tif) { return *reinterpret_cast<QVTiffDirectory *>(tif); }

int getMethod(tiff_t *tif, pinfo_t tag, int *count, void *values) {
  return tiffTagGet(directoryOf(tif), tag, count, values);
}

int setMethod(tiff_t *tif, pinfo_t tag, int count, void *values) {
  return tiffTagSet(directoryOf(tif), tag, count, values);
}

tagtype_t typeMethod(tiff_t *tif, pinfo_t tag) { return tiffTagType(directoryOf(tif), tag); }

}  // namespace

tagtype_t tiffTagType(const QVTiffDirectory &, uint16_t tag) {
  switch (storedType(tag)) {
    case QV_TIFF_DOUBLE:
      return TYPE_DOUBLE;
    case QV_TIFF_SHORT:
      return TYPE_SHORT;
    case QV_TIFF_ASCII:
      return TYPE_ASCII;
    default:
      return TYPE_UNKNOWN;
  }
}

int tiffTagGet(const QVTiffDirectory &directory, uint16_t tag, int *count, void *values) {
  const QVTiffEntry *entry = directory.find(tag);
  if (entry == nullptr || storedType(tag) == 0 || entry->type != storedType(tag) || entry->count > INT_MAX) return 0;
  // One spare zeroed element keeps a text terminated even when the stored one lacks its terminator.
  const size_t bytes = entry->values.size() + tiffTypeSize(entry->type);
  void *block = _GTIFcalloc(static_cast<gsize_t>(bytes));
  if (block == nullptr) return 0;
  if (!entry->values.empty()) memcpy(block, entry->values.data(), entry->values.size());
  *count = static_cast<int>(entry->count);
  *static_cast<void **>(values) = block;
  return 1;
}

int tiffTagSet(QVTiffDirectory &directory, uint16_t tag, int count, void *values) {
  const uint16_t type = storedType(tag);
  if (type == 0 || count < 0) return 0;
  // A text's length is its own; the count libgeotiff passes need not include the terminator.
  const uint32_t stored =
      type == QV_TIFF_ASCII ? static_cast<uint32_t>(strlen(static_cast<const char *>(values)) + 1) : count;
  return directory.insert(tag, type, stored, values) == QV_STATUS_SUCCESS ? 1 : 0;
}

void setTiffTagMethods(TIFFMethod *methods) {
  methods->get = getMethod;
  methods->set = setMethod;
  methods->type = typeMethod;
}

}  // namespace Quovane

/*
 * Checks a fixed list of tags in two databases and stops at the first that is missing or differs.
 * Items are compared by type, then shape, then content, with texts handled apart from plain
 * values.
 */
#include "QVIMetadataCompare.h"

#include <cstring>

namespace Quovane {

namespace {

bool itemsEqual(const QVIMetadataItem &a, const QVIMetadataItem &b) {
  // Equal type and dimensions come first because they make the value blocks equally large, so the
  // size of `a` also bounds the reads from `b`.
  if (a.getDataType() != b.getDataType() || a.getNumDims() != b.getNumDims()) return false;
  if (a.getNumDims() != 0 && std::memcmp(a.getDims(), b.getDims(), a.getNumDims() * sizeof(uint32_t)) != 0)
    return false;
  uint32_t numDims = 0;
  const uint32_t *dims = nullptr;
  const void *aData = a.getArrayData(numDims, dims);
  const void *bData = b.getArrayData(numDims, dims);
  // Plain values are compared byte by byte, so the floating-point values 0.0 and -0.0 count as
  // different.
  if (a.getDataType() != QVI_METADATA_ASCII)
    return a.getDataSize() == 0 || std::memcmp(aData, bData, a.getDataSize()) == 0;
  // For texts the data is an array of pointers; comparing its bytes would compare addresses and
  // not the strings.
  const char *const *aTexts = static_cast<const char *const *>(aData);
  const char *const *bTexts = static_cast<const char *const *>(bData);
  for (size_t i = 0; i < a.getNumElements(); ++i)
    if (std::strcmp(aTexts[i], bTexts[i]) != 0) return false;
  return true;
}

}  // namespace

int compareGeoMetadata(const QVIMetadataDatabase &db, const QVIMetadataDatabase &other) {
  static const QVIMetadataTag tags[] = {QVI_TAG_IMAGE_X_RESOLUTION,   QVI_TAG_IMAGE_Y_RESOLUTION,
                                        QVI_TAG_IMAGE_Z_RESOLUTION,   QVI_TAG_IMAGE_HORIZONTAL_UNITS,
                                        QVI_TAG_IMAGE_VERTICAL_UNITS, QVI_TAG_IMAGE_Z_UNITS,
                                        QVI_TAG_IMAGE_DATA_TYPE,      QVI_TAG_IMAGE_BITS_PER_SAMPLE,
                                        QVI_TAG_GEO_HORIZONTAL_DATUM, QVI_TAG_GEO_HORIZONTAL_COORDSYSTEMZONE,
                                        QVI_TAG_GEO_ModelTypeGeoKey,  QVI_TAG_GEO_ProjectedCSTypeGeoKey,
                                        QVI_TAG_GEO_PCSCitationGeoKey};
  for (QVIMetadataTag tag : tags) {
    const QVIMetadataItem *a = nullptr;
    const QVIMetadataItem *b = nullptr;
    // A database compared with itself therefore also gives 1 when it lacks one of these tags.
    if (db.getItemByTag(tag, a) != QV_STATUS_SUCCESS || other.getItemByTag(tag, b) != QV_STATUS_SUCCESS) return 1;
    if (!itemsEqual(*a, *b)) return 1;
  }
  return 0;
}

}  // namespace Quovane

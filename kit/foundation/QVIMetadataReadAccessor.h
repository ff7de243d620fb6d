// Reads the standard image description (size, pixel layout, ranges, background and no-data values,
// lookup table, geo placement and the other standard items) from a borrowed metadata database.
// Every getter answers the lookup's status, QV_STATUS_METADATA_WRONG_TYPE for an item of another type,
// and QV_STATUS_METADATA_WRONG_SHAPE for an item without the values it needs.
#pragma once

#include <cstdint>

#include "QVIGeoCoord.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataTypedAccess.h"
#include "QVIPixel.h"
#include "QVIPixelLookupTable.h"
#include "QVIScene.h"
#include "QVStatus.h"

namespace Quovane {

#define QVI_METADATA_READ_ACCESSORS(Name, T)                                                                           \
  QVStatusCode getScalar##Name(QVIMetadataTag tag, T &value) const {                                                   \
    return getMetadataScalar<T>(*read_, tag, value);                                                                   \
  }                                                                                                                    \
  QVStatusCode getScalar##Name(const char *name, T &value) const { return getMetadataScalar<T>(*read_, name, value); } \
  QVStatusCode getVector##Name(QVIMetadataTag tag, const T *&values, uint32_t &count) const {                          \
    return getMetadataVector<T>(*read_, tag, values, count);                                                           \
  }                                                                                                                    \
  QVStatusCode getVector##Name(const char *name, const T *&values, uint32_t &count) const {                            \
    return getMetadataVector<T>(*read_, name, values, count);                                                          \
  }

class QVIMetadataReadAccessor {
 public:
  explicit QVIMetadataReadAccessor(const QVIMetadataDatabase &db) : read_(&db) {}

  QVI_METADATA_READ_ACCESSORS(Uint8, uint8_t)
  QVI_METADATA_READ_ACCESSORS(Sint8, int8_t)
  QVI_METADATA_READ_ACCESSORS(Uint16, uint16_t)
  QVI_METADATA_READ_ACCESSORS(Sint16, int16_t)
  QVI_METADATA_READ_ACCESSORS(Uint32, uint32_t)
  QVI_METADATA_READ_ACCESSORS(Sint32, int32_t)
  QVI_METADATA_READ_ACCESSORS(Uint64, uint64_t)
  QVI_METADATA_READ_ACCESSORS(Sint64, int64_t)
  QVI_METADATA_READ_ACCESSORS(Float32, float)
  QVI_METADATA_READ_ACCESSORS(Float64, double)
  // The text is the item's own.
  QVStatusCode getScalarAscii(QVIMetadataTag tag, const char *&text) const {
    return getMetadataScalar<const char *>(*read_, tag, text);
  }
  QVStatusCode getScalarAscii(const char *name, const char *&text) const {
    return getMetadataScalar<const char *>(*read_, name, text);
  }

  QVStatusCode getProjectedCsTypeKey(uint16_t &key) const;
  QVStatusCode getHorizontalDatum(uint16_t &datum) const;
  QVStatusCode getHorizontalUnits(uint16_t &units) const;
  QVStatusCode getZResolution(double &resolution) const;
  QVStatusCode getComment(const char *&comment) const;
  // Width first; stops at the first failure.
  QVStatusCode getDimensions(uint32_t &width, uint32_t &height) const;
  QVStatusCode getInputFormat(const char *&format) const;
  QVStatusCode getInputName(const char *&name) const;
  QVStatusCode getInputFileSize(double &size) const;
  // Three values: QV_STATUS_METADATA_WRONG_SHAPE for any other count.
  QVStatusCode getCompressionVersion(const int32_t *&version) const;
  QVStatusCode getCreationDate(const char *&date) const;
  QVStatusCode getTargetCompressionRatio(float &ratio) const;
  QVStatusCode getCompressionLevels(uint32_t &levels) const;
  QVStatusCode getCompressionWeight(float &weight) const;
  QVStatusCode getCompressionKWeight(float &weight) const;
  QVStatusCode getCompressionGamma(float &gamma) const;
  QVStatusCode getCompressionBlockSize(uint32_t &size) const;
  QVStatusCode getNoDither(uint8_t &noDither) const;

  // Rewrites the pixel's colour space and data type from the stored codes, keeping its band count
  // (a colour space of another fixed band count is ignored), then the bits per sample of every band.
  QVStatusCode getPixelProps(QVIPixel &pixel) const;
  // Every band takes the stored range converted to its data type (toward zero, held inside the
  // type's range); QV_STATUS_UNSUPPORTED_DATATYPE for a band of another type.
  QVStatusCode getDynamicRange(QVIPixel &minPixel, QVIPixel &maxPixel) const;
  // From the window and level; QV_STATUS_METADATA_NOT_FOUND when either is not a number.
  QVStatusCode getDynamicRangeBounds(double &min, double &max) const;
  QVStatusCode getBackgroundPixel(QVIPixel &pixel) const;
  QVStatusCode getNoDataPixel(QVIPixel &pixel) const;
  // Copies the item's values into the bands in order; the item must be a numeric vector whose
  // element size is every band's byte size.
  QVStatusCode readPixelValues(QVIMetadataTag tag, QVIPixel &pixel) const;
  // A new table that the caller owns, or null and success when the database holds none.
  QVStatusCode getLookupTable(const QVIPixel &pixel, QVIPixelLookupTable *&table) const;
  QVStatusCode getGeoCoord(QVIGeoCoord &geoCoord) const;
  // readBitsPerSample, or 8 x the byte size of the data type when that finds nothing.
  QVStatusCode getBitsPerSample(QVISampleType dataType, uint32_t &bits) const;
  // 0 when nothing is found.
  QVStatusCode readBitsPerSample(QVISampleType dataType, uint32_t &bits) const;

  // Area n: vertices, magnification, method (0 weight, 1 shift inner, 2 shift outer, -1 other) and
  // the optional items, whose outputs may be null. Arrays and texts are borrowed from the items.
  // `layer` is read only when it holds a value other than -1 on entry.
  QVStatusCode getAoi(uint16_t index, const double *&xs, const double *&ys, uint32_t &count, double &mag,
                      int32_t &method, double &weight, const char **overlay, int32_t *layer, const char **name,
                      const char **comment, const char **url) const;
  // The area as a scene: success for four corners of an axis-aligned rectangle, otherwise the
  // bounding box and QV_STATUS_AOI_NOT_RECTANGLE.
  QVStatusCode getAoiScene(uint16_t index, QVIScene &scene, int32_t &method, double &weight, const char **overlay,
                           int32_t *layer, const char **name, const char **comment, const char **url) const;
  // The distinct area numbers in the order of their first item; a new array (delete[]) or null.
  QVStatusCode listAoiIndices(uint16_t *&indices, uint32_t &count) const;

 protected:
  const QVIMetadataDatabase *read_;
};

#undef QVI_METADATA_READ_ACCESSORS

}  // namespace Quovane

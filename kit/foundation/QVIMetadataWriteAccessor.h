// Writes the standard image description into a borrowed metadata database: each setter replaces its
// items, each removal group removes those of its items that are present. Every operation returns the
// status of the first step that fails and keeps what was written before it.
#pragma once

#include <cstdint>

#include "QVIGeoCoord.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataReadAccessor.h"
#include "QVIMetadataTypedAccess.h"
#include "QVIPixel.h"
#include "QVIPixelLookupTable.h"
#include "QVIScene.h"
#include "QVStatus.h"

namespace Quovane {

#define QVI_METADATA_WRITE_ACCESSORS(Name, T)                                                                     \
  QVStatusCode setScalar##Name(QVIMetadataTag tag, T value) { return setMetadataScalar<T>(*write_, tag, value); } \
  QVStatusCode setScalar##Name(const char *name, T value) { return setMetadataScalar<T>(*write_, name, value); }  \
  QVStatusCode setVector##Name(QVIMetadataTag tag, const T *values, uint32_t count) {                             \
    return setMetadataVector<T>(*write_, tag, values, count);                                                     \
  }                                                                                                               \
  QVStatusCode setVector##Name(const char *name, const T *values, uint32_t count) {                               \
    return setMetadataVector<T>(*write_, name, values, count);                                                    \
  }

class QVIMetadataWriteAccessor : public QVIMetadataReadAccessor {
 public:
  explicit QVIMetadataWriteAccessor(QVIMetadataDatabase &db) : QVIMetadataReadAccessor(db), write_(&db) {}

  QVI_METADATA_WRITE_ACCESSORS(Uint8, uint8_t)
  QVI_METADATA_WRITE_ACCESSORS(Sint8, int8_t)
  QVI_METADATA_WRITE_ACCESSORS(Uint16, uint16_t)
  QVI_METADATA_WRITE_ACCESSORS(Sint16, int16_t)
  QVI_METADATA_WRITE_ACCESSORS(Uint32, uint32_t)
  QVI_METADATA_WRITE_ACCESSORS(Sint32, int32_t)
  QVI_METADATA_WRITE_ACCESSORS(Uint64, uint64_t)
  QVI_METADATA_WRITE_ACCESSORS(Sint64, int64_t)
  QVI_METADATA_WRITE_ACCESSORS(Float32, float)
  QVI_METADATA_WRITE_ACCESSORS(Float64, double)
  // Stores a copy; QV_STATUS_NULL_ARGUMENT for a null text.
  QVStatusCode setScalarAscii(QVIMetadataTag tag, const char *text) {
    return setMetadataScalar<const char *>(*write_, tag, text);
  }
  QVStatusCode setScalarAscii(const char *name, const char *text) {
    return setMetadataScalar<const char *>(*write_, name, text);
  }

  QVStatusCode setProjectedCsTypeKey(uint16_t key);
  QVStatusCode setHorizontalDatum(uint16_t datum);
  QVStatusCode setHorizontalUnits(uint16_t units);
  QVStatusCode setZResolution(double resolution);
  QVStatusCode setComment(const char *comment);
  QVStatusCode setDimensions(uint32_t width, uint32_t height);
  QVStatusCode setInputFormat(const char *format);
  QVStatusCode setInputName(const char *name);
  QVStatusCode setInputFileSize(double size);
  QVStatusCode setCompressionVersion(int32_t major, int32_t minor, int32_t revision);
  QVStatusCode setCreationDate(const char *date);
  QVStatusCode setTargetCompressionRatio(float ratio);
  QVStatusCode setCompressionLevels(uint32_t levels);
  QVStatusCode setCompressionWeight(float weight);
  QVStatusCode setCompressionKWeight(float weight);
  QVStatusCode setCompressionGamma(float gamma);
  QVStatusCode setCompressionBlockSize(uint32_t size);
  // The item's presence is what counts: its value is always 0.
  QVStatusCode setNoDither();

  // The colour-space and data-type codes (each skipped when it has none), then setBitsPerSample.
  QVStatusCode setPixelProps(const QVIPixel &pixel, bool forceBits);
  // IMAGE::BITS_PER_SAMPLE = the largest bits of the bands, unless no item exists, every band uses
  // its full width and `force` is false.
  QVStatusCode setBitsPerSample(const QVIPixel &pixel, bool force);
  // The lowest band value of minPixel and the highest of maxPixel; QV_STATUS_UNSUPPORTED_DATATYPE
  // for a band of a type outside the ten numeric types, or a pixel without bands.
  QVStatusCode setDynamicRange(const QVIPixel &minPixel, const QVIPixel &maxPixel);
  QVStatusCode setDynamicRangeBounds(double min, double max);
  // Unsigned 8-bit pixels go to IMAGE::NO_DATA_VALUE, others to IMAGE::DEFAULT_DATA_VALUE;
  // QV_STATUS_UNSUPPORTED_DATATYPE for a pixel whose bands disagree in type.
  QVStatusCode setBackgroundPixel(const QVIPixel &pixel);
  QVStatusCode setNoDataPixel(const QVIPixel &pixel);
  // The bands' values packed in band order, a new array (delete[]); null when it cannot be allocated.
  static unsigned char *packPixelValues(const QVIPixel &pixel);
  // Only 3-band unsigned 8-bit tables: QV_STATUS_BAD_LUT_PIXEL for others.
  QVStatusCode setLookupTable(const QVIPixelLookupTable &table);
  // Rotations only when one is not 0, the WKT only when present; items not written are left alone.
  QVStatusCode setGeoCoord(const QVIGeoCoord &geoCoord);

  QVStatusCode removeDimensions();
  QVStatusCode removeInputName();
  QVStatusCode removePixelProps();
  QVStatusCode removeDynamicRange();
  QVStatusCode removeLookupTable();
  QVStatusCode removeBackgroundPixel();
  QVStatusCode removeNoDataPixel();
  QVStatusCode removeGeoCoord();
  // Every item that the description setters write; the input name and other items stay.
  QVStatusCode removeImageDescription();

  // Area n of the image: QV_STATUS_FAILURE without vertices. Null optional texts leave their items;
  // an empty text removes its item. The layer is written only with an overlay and when not -1.
  QVStatusCode setAoi(uint16_t index, const double *xs, const double *ys, uint32_t count, double mag, int32_t method,
                      double weight, const char *overlay, int32_t layer, const char *name, const char *comment,
                      const char *url);
  // The four corners of the scene's whole-pixel bounds at its magnification.
  QVStatusCode setAoiFromScene(uint16_t index, const QVIScene &scene, int32_t method, double weight,
                               const char *overlay, int32_t layer, const char *name, const char *comment,
                               const char *url);
  // Writes the scene at the first unused index; QV_STATUS_FAILURE once every index is used.
  QVStatusCode addAoi(uint16_t &index, const QVIScene &scene, int32_t method, double weight, const char *overlay,
                      int32_t layer, const char *name, const char *comment, const char *url);
  // Moves every area into the scene's whole-pixel bounds, relative to its upper-left corner.
  QVStatusCode clipAois(const QVIScene &scene);

 private:
  QVStatusCode removeTags(const QVIMetadataTag *tags, size_t count);
  QVStatusCode writePixelValues(QVIMetadataTag tag, const QVIPixel &pixel);

  QVIMetadataDatabase *write_;
};

#undef QVI_METADATA_WRITE_ACCESSORS

}  // namespace Quovane

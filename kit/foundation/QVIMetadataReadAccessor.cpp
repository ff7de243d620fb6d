/*
 * Turns raw metadata items into the values an image needs, reading through the borrowed database
 * pointer and changing nothing in it. The plain getters pair a tag with a C++ type, while the
 * larger ones combine several items, apply defaults and check shapes. getPixelProps and
 * getBitsPerSample share readBitsPerSample, the two pixel getters share readPixelValues, and
 * getDynamicRange builds on getDynamicRangeBounds. Exceptions thrown while a pixel, table or geo
 * coordinate is being built are caught and turned into status codes.
 */
#include "QVIMetadataReadAccessor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "QVIMetadataCodes.h"
#include "QVISampleDispatch.h"
#include "QVIUtils.h"
#include "QVUtilException.h"

namespace Quovane {

namespace {

// The double held inside T's range, then truncated toward zero.
template <typename T>
T clampToType(double v) {
  const T lowest = std::numeric_limits<T>::lowest();
  const T highest = std::numeric_limits<T>::max();
  if (v <= static_cast<double>(lowest)) return lowest;
  // For 64-bit types the highest value rounds up when converted to double, so testing with >=
  // keeps an out-of-range value away from the cast. For uint8_t, 300.7 gives 255, -3 gives 0 and
  // 12.9 gives 12. A NaN would pass both tests and has no defined conversion to an integer, so
  // callers have to rule it out first.
  if (v >= static_cast<double>(highest)) return highest;
  return static_cast<T>(v);
}

// Stores v, converted to each band's data type, in every band.
QVStatusCode fillBands(QVIPixel &pixel, double v) {
  for (uint16_t band = 0; band < pixel.getNumBands(); ++band) {
    QVISample &sample = *pixel.getSample(band);
    // The dispatcher passes a zero of the C++ type matching the band, and only its type is used.
    // Bands are handled in turn, so those before an unsupported one have already been written when
    // the failure is returned.
    const bool known = dispatchSampleType(sample.getDataType(), [&sample, v](auto zero) {
      const auto value = clampToType<decltype(zero)>(v);
      std::memcpy(sample.getValueAddr(), &value, sizeof(value));
    });
    if (!known) return QV_STATUS_UNSUPPORTED_DATATYPE;
  }
  return QV_STATUS_SUCCESS;
}

// The number of significant bits of v.
uint32_t significantBits(uint32_t v) {
  // 255 gives 8, 256 gives 9, and 0 gives 0.
  uint32_t bits = 0;
  for (; v != 0; v >>= 1) ++bits;
  return bits;
}

QVIColorSpace lookupTableColorSpace(uint32_t bands, const QVIPixel &pixel) {
  // A table as wide as the pixel keeps the pixel's own colour space; otherwise the band count
  // alone decides. A 3-band table for a 1-band pixel is taken as RGB.
  if (bands == pixel.getNumBands()) return pixel.getColorSpace();
  switch (bands) {
    case 1:
      return QVI_COLORSPACE_GRAYSCALE;
    case 3:
      return QVI_COLORSPACE_RGB;
    case 4:
      return QVI_COLORSPACE_CMYK;
    default:
      return QVI_COLORSPACE_MULTIBAND;
  }
}

// Absent is success with `found` false; any other failure is returned.
template <typename T>
QVStatusCode getOptional(const QVIMetadataDatabase &db, QVIMetadataTag tag, T &value, bool &found) {
  const QVStatusCode status = getMetadataScalar<T>(db, tag, value);
  found = status == QV_STATUS_SUCCESS;
  return status == QV_STATUS_METADATA_NOT_FOUND ? QV_STATUS_SUCCESS : status;
}

}  // namespace

// The uint16_t fixes the type the item must be stored in: another numeric type is answered with a
// status, not converted. The other plain getters work the same way.
QVStatusCode QVIMetadataReadAccessor::getProjectedCsTypeKey(uint16_t &key) const {
  return getScalarUint16(QVI_TAG_GEO_ProjectedCSTypeGeoKey, key);
}

QVStatusCode QVIMetadataReadAccessor::getHorizontalDatum(uint16_t &datum) const {
  return getScalarUint16(QVI_TAG_GEO_HORIZONTAL_DATUM, datum);
}

QVStatusCode QVIMetadataReadAccessor::getHorizontalUnits(uint16_t &units) const {
  return getScalarUint16(QVI_TAG_IMAGE_HORIZONTAL_UNITS, units);
}

QVStatusCode QVIMetadataReadAccessor::getZResolution(double &resolution) const {
  return getScalarFloat64(QVI_TAG_IMAGE_Z_RESOLUTION, resolution);
}

// The text is borrowed, so it must not be used after the item is removed from the database.
QVStatusCode QVIMetadataReadAccessor::getComment(const char *&comment) const {
  return getScalarAscii(QVI_TAG_ASCII_COMMENT, comment);
}

QVStatusCode QVIMetadataReadAccessor::getDimensions(uint32_t &width, uint32_t &height) const {
  // The width may already be written when the height fails, so use neither unless the status is
  // success.
  const QVStatusCode status = getScalarUint32(QVI_TAG_IMAGE_WIDTH, width);
  if (status != QV_STATUS_SUCCESS) return status;
  return getScalarUint32(QVI_TAG_IMAGE_HEIGHT, height);
}

QVStatusCode QVIMetadataReadAccessor::getInputFormat(const char *&format) const {
  return getScalarAscii(QVI_TAG_IMAGE_INPUT_FORMAT, format);
}

QVStatusCode QVIMetadataReadAccessor::getInputName(const char *&name) const {
  return getScalarAscii(QVI_TAG_IMAGE_INPUT_NAME, name);
}

QVStatusCode QVIMetadataReadAccessor::getInputFileSize(double &size) const {
  return getScalarFloat64(QVI_TAG_IMAGE_INPUT_FILE_SIZE, size);
}

QVStatusCode QVIMetadataReadAccessor::getCompressionVersion(const int32_t *&version) const {
  // Read into a local first, so that the caller's pointer changes only when exactly three values
  // were found.
  const int32_t *values = nullptr;
  uint32_t count = 0;
  const QVStatusCode status = getVectorSint32(QVI_TAG_IMAGE_COMPRESSION_VERSION, values, count);
  if (status != QV_STATUS_SUCCESS) return status;
  if (count != 3) return QV_STATUS_METADATA_WRONG_SHAPE;
  version = values;
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataReadAccessor::getCreationDate(const char *&date) const {
  return getScalarAscii(QVI_TAG_IMAGE_CREATION_DATE, date);
}

QVStatusCode QVIMetadataReadAccessor::getTargetCompressionRatio(float &ratio) const {
  return getScalarFloat32(QVI_TAG_IMAGE_TARGET_COMPRESSION_RATIO, ratio);
}

QVStatusCode QVIMetadataReadAccessor::getCompressionLevels(uint32_t &levels) const {
  return getScalarUint32(QVI_TAG_IMAGE_COMPRESSION_NLEV, levels);
}

QVStatusCode QVIMetadataReadAccessor::getCompressionWeight(float &weight) const {
  return getScalarFloat32(QVI_TAG_IMAGE_COMPRESSION_WEIGHT, weight);
}

QVStatusCode QVIMetadataReadAccessor::getCompressionKWeight(float &weight) const {
  return getScalarFloat32(QVI_TAG_IMAGE_COMPRESSION_KWEIGHT, weight);
}

QVStatusCode QVIMetadataReadAccessor::getCompressionGamma(float &gamma) const {
  return getScalarFloat32(QVI_TAG_IMAGE_COMPRESSION_GAMMA, gamma);
}

QVStatusCode QVIMetadataReadAccessor::getCompressionBlockSize(uint32_t &size) const {
  return getScalarUint32(QVI_TAG_IMAGE_COMPRESSION_BLOCK_SIZE, size);
}

QVStatusCode QVIMetadataReadAccessor::getNoDither(uint8_t &noDither) const {
  return getScalarUint8(QVI_TAG_IMAGE_NO_DITHER, noDither);
}

QVStatusCode QVIMetadataReadAccessor::getPixelProps(QVIPixel &pixel) const {
  // The pixel's own colour space and type are the defaults where nothing usable is stored.
  QVIColorSpace space = pixel.getColorSpace();
  QVISampleType type = pixel.getDataType();
  uint32_t code = 0;
  bool found = false;
  QVStatusCode status = getOptional(*read_, QVI_TAG_IMAGE_COLOR_SCHEME, code, found);
  if (status != QV_STATUS_SUCCESS) return status;
  QVIColorSpace stored = space;
  // A stored colour space of another fixed band count would break the pixel's band layout.
  if (found && colorSpaceFromSchemeCode(code, stored) &&
      (colorSpaceNumBands(stored) == 0 || colorSpaceNumBands(stored) == pixel.getNumBands()))
    space = stored;
  status = getOptional(*read_, QVI_TAG_IMAGE_DATA_TYPE, code, found);
  if (status != QV_STATUS_SUCCESS) return status;
  if (found) sampleTypeFromDataTypeCode(code, type);

  uint32_t bits = 0;
  // Uses the type just settled, not the pixel's old one, because the type decides which items
  // count. It also runs before the pixel is touched, so a failed read leaves it as it was.
  status = readBitsPerSample(type, bits);
  if (status != QV_STATUS_SUCCESS) return status;
  try {
    // A pixel whose bands disagree in type, with no stored type, keeps its own samples.
    if (type != QVI_SAMPLE_INVALID && (space != pixel.getColorSpace() || type != pixel.getDataType()))
      pixel = QVIPixel(space, pixel.getNumBands(), type);
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
  // Has to follow the rebuild above, which replaces the samples. 0 means that nothing was found
  // and leaves each band's bits alone.
  if (bits != 0)
    for (uint16_t band = 0; band < pixel.getNumBands(); ++band) pixel.getSample(band)->setBitsPerSample(bits);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataReadAccessor::getDynamicRange(QVIPixel &minPixel, QVIPixel &maxPixel) const {
  double min = 0.0;
  double max = 0.0;
  // Both bounds are read before either pixel is written, so a missing range leaves the two pixels
  // unchanged.
  QVStatusCode status = getDynamicRangeBounds(min, max);
  if (status != QV_STATUS_SUCCESS) return status;
  status = fillBands(minPixel, min);
  if (status != QV_STATUS_SUCCESS) return status;
  return fillBands(maxPixel, max);
}

QVStatusCode QVIMetadataReadAccessor::getDynamicRangeBounds(double &min, double &max) const {
  double window = 0.0;
  double level = 0.0;
  QVStatusCode status = getScalarFloat64(QVI_TAG_IMAGE_DYNAMIC_RANGE_WINDOW, window);
  if (status != QV_STATUS_SUCCESS) return status;
  status = getScalarFloat64(QVI_TAG_IMAGE_DYNAMIC_RANGE_LEVEL, level);
  if (status != QV_STATUS_SUCCESS) return status;
  double first = 0.0;
  double last = 0.0;
  QVIUtils::centreSizeToRange(window, level, first, last);
  // A range that is not a number counts as none, so callers fall back to the natural range.
  if (std::isnan(first) || std::isnan(last)) return QV_STATUS_METADATA_NOT_FOUND;
  // The outputs are set only here, so on any failure the caller's values survive.
  min = first;
  max = last;
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataReadAccessor::getBackgroundPixel(QVIPixel &pixel) const {
  // The default value wins when present. The no-data value stands in for it only for a UINT8
  // pixel; a pixel of another type without a default value gets the failed lookup's status.
  const bool useDefault = read_->hasTag(QVI_TAG_IMAGE_DEFAULT_DATA_VALUE) || pixel.getDataType() != QVI_SAMPLE_UINT8;
  return readPixelValues(useDefault ? QVI_TAG_IMAGE_DEFAULT_DATA_VALUE : QVI_TAG_IMAGE_NO_DATA_VALUE, pixel);
}

QVStatusCode QVIMetadataReadAccessor::getNoDataPixel(QVIPixel &pixel) const {
  // Reads the transparent value; the item tagged as no-data value serves getBackgroundPixel
  // instead.
  return readPixelValues(QVI_TAG_IMAGE_TRANSPARENT_DATA_VALUE, pixel);
}

QVStatusCode QVIMetadataReadAccessor::readPixelValues(QVIMetadataTag tag, QVIPixel &pixel) const {
  const QVIMetadataItem *item = nullptr;
  const QVStatusCode status = read_->getItemByTag(tag, item);
  if (status != QV_STATUS_SUCCESS) return status;
  if (!item->isVector()) return QV_STATUS_METADATA_NOT_VECTOR;
  if (item->getDataType() == QVI_METADATA_ASCII) return QV_STATUS_METADATA_WRONG_TYPE;
  uint32_t count = 0;
  const unsigned char *values = static_cast<const unsigned char *>(item->getVectorData(count));
  const size_t elementSize = metadataTypeNumBytes(item->getDataType());
  // The shorter side decides: 3 values for a 4-band pixel fill bands 0 to 2 and leave band 3 as it
  // is. The cast fits because count is then below a 16-bit band count.
  const uint16_t bands = count < pixel.getNumBands() ? static_cast<uint16_t>(count) : pixel.getNumBands();
  // The values are copied as raw bytes without conversion, so the sizes must agree. Checking the
  // bands in a loop of their own keeps a mismatch from leaving the pixel half written.
  for (uint16_t band = 0; band < bands; ++band)
    if (pixel.getSample(band)->getNumBytes() != elementSize) return QV_STATUS_METADATA_WRONG_SHAPE;
  for (uint16_t band = 0; band < bands; ++band) pixel.setSampleValueBytes(band, values + band * elementSize);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataReadAccessor::getLookupTable(const QVIPixel &pixel, QVIPixelLookupTable *&table) const {
  table = nullptr;
  const QVIMetadataItem *item = nullptr;
  if (read_->getItemByTag(QVI_TAG_IMAGE_INPUT_LUT, item) != QV_STATUS_SUCCESS) return QV_STATUS_SUCCESS;
  uint32_t numDims = 0;
  const uint32_t *dims = nullptr;
  const void *values = item->getArrayData(numDims, dims);
  const QVISampleType type = metadataToSampleType(item->getDataType());
  // The first dimension is the band count, which must fit the 16-bit cast below, and the second is
  // the number of entries.
  if (numDims != 2 || type != pixel.getDataType() || dims[0] == 0 || dims[0] > 0xFFFF)
    return QV_STATUS_METADATA_WRONG_SHAPE;
  const uint16_t bands = static_cast<uint16_t>(dims[0]);
  try {
    const QVIPixel layout(lookupTableColorSpace(bands, pixel), bands, type);
    // Dimensions {3, 256} with UINT8 values make a 3-band layout with 256 entries, 768 bytes in
    // all. A layout that throws and an allocation that returns null both end as
    // QV_STATUS_OUT_OF_MEMORY.
    table = new (std::nothrow) QVIPixelLookupTable(layout, dims[1]);
  } catch (const QVUtilException &) {
    table = nullptr;
  }
  if (!table) return QV_STATUS_OUT_OF_MEMORY;
  // The layout's entries and the item's values have the same size unless its bands disagree in
  // type, in which case the table holds nothing and nothing is copied.
  if (table->getTableSize() == item->getDataSize()) table->setTable(values);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataReadAccessor::getGeoCoord(QVIGeoCoord &geoCoord) const {
  const double *origin = nullptr;
  uint32_t count = 0;
  QVStatusCode status = getVectorFloat64(QVI_TAG_IMAGE_XY_ORIGIN, origin, count);
  // An origin that is not one-dimensional is reported like one with the wrong number of values, so
  // callers see a single status for a bad shape.
  if (status == QV_STATUS_METADATA_NOT_VECTOR || (status == QV_STATUS_SUCCESS && count != 2))
    return QV_STATUS_METADATA_WRONG_SHAPE;
  if (status != QV_STATUS_SUCCESS) return status;
  double xres = 0.0;
  double yres = 0.0;
  status = getScalarFloat64(QVI_TAG_IMAGE_X_RESOLUTION, xres);
  if (status != QV_STATUS_SUCCESS) return status;
  status = getScalarFloat64(QVI_TAG_IMAGE_Y_RESOLUTION, yres);
  if (status != QV_STATUS_SUCCESS) return status;
  if (xres == 0.0) xres = 1.0;
  // The y step is forced negative whatever sign is stored: 0.5 and -0.5 both become -0.5, and 0
  // becomes -1. The x step keeps its sign, and only 0 is replaced, by 1.
  yres = yres == 0.0 ? -1.0 : -std::fabs(yres);
  double xrot = 0.0;
  double yrot = 0.0;
  // Rotation counts only as a pair; if just one of the two items is present, it is ignored and
  // both stay 0.
  if (read_->hasTag(QVI_TAG_IMAGE_X_ROTATION) && read_->hasTag(QVI_TAG_IMAGE_Y_ROTATION)) {
    status = getScalarFloat64(QVI_TAG_IMAGE_X_ROTATION, xrot);
    if (status != QV_STATUS_SUCCESS) return status;
    status = getScalarFloat64(QVI_TAG_IMAGE_Y_ROTATION, yrot);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  const char *wkt = nullptr;
  bool found = false;
  status = getOptional(*read_, QVI_TAG_IMAGE_WKT, wkt, found);
  if (status != QV_STATUS_SUCCESS) return status;
  try {
    // Comes after all the reads, so a failed one leaves geoCoord untouched, and before set, so a
    // WKT that throws returns without the new origin and resolutions being applied.
    if (found) geoCoord.setWKT(wkt);
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
  geoCoord.set(origin[0], origin[1], xres, yres, xrot, yrot);
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataReadAccessor::getBitsPerSample(QVISampleType dataType, uint32_t &bits) const {
  const QVStatusCode status = readBitsPerSample(dataType, bits);
  // Fills in the full width of the type, for example 16 for a 2-byte type. A stored value of 0 is
  // treated the same as none.
  if (status == QV_STATUS_SUCCESS && bits == 0) bits = 8 * sampleTypeNumBytes(dataType);
  return status;
}

QVStatusCode QVIMetadataReadAccessor::readBitsPerSample(QVISampleType dataType, uint32_t &bits) const {
  bits = 0;
  // A stored bit count is not used for FLOAT32, which goes straight on to the dynamic range. For
  // other types it is final: if it cannot be read, its status is returned and the window is not
  // tried.
  if (dataType != QVI_SAMPLE_FLOAT32 && read_->hasTag(QVI_TAG_IMAGE_BITS_PER_SAMPLE)) {
    uint16_t stored = 0;
    const QVStatusCode status = getScalarUint16(QVI_TAG_IMAGE_BITS_PER_SAMPLE, stored);
    if (status == QV_STATUS_SUCCESS) bits = stored;
    return status;
  }
  if (!read_->hasTag(QVI_TAG_IMAGE_DYNAMIC_RANGE_WINDOW) || !read_->hasTag(QVI_TAG_IMAGE_DYNAMIC_RANGE_LEVEL))
    return QV_STATUS_SUCCESS;
  double window = 0.0;
  const QVStatusCode status = getScalarFloat64(QVI_TAG_IMAGE_DYNAMIC_RANGE_WINDOW, window);
  // A NaN window returns success with bits still 0, which means nothing found.
  if (status != QV_STATUS_SUCCESS || std::isnan(window)) return status;
  const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(clampToType<int64_t>(window)));
  // The window counts the distinct values, so the largest one is window - 1: 256 gives 255 and 8
  // bits, 4096 gives 4095 and 12 bits. A window of 2^32 has low 32 bits of 0, and the unsigned
  // subtraction wraps to 0xFFFFFFFF, giving 32 bits.
  bits = significantBits(low - 1u);
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane

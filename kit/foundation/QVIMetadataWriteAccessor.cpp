/*
 * Turns image properties into metadata items with fixed tags. Most setters pass one value to the
 * typed scalar or vector helpers, which look up the tag's name and replace the item. Pixels and
 * lookup tables, whose values come as raw bytes, call replaceMetadataItem directly with a type and
 * a shape. The removal groups each list the tags that their matching setters write and hand the
 * list to removeTags, so a setter that gains a tag needs the same tag in its group. The only state
 * used here is the database pointer.
 */
#include "QVIMetadataWriteAccessor.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "QVIMetadataCodes.h"
#include "QVISampleDispatch.h"
#include "QVIUtils.h"

namespace Quovane {

namespace {

// The band's value as a double; false for a type outside the ten numeric types.
bool bandValue(const QVISample &sample, double &value) {
  // The lambda's argument serves only to carry the C++ type that belongs to the sample's type. The
  // bytes are copied into a variable of that type, which needs no particular alignment at the
  // source address. Large 64-bit integers can lose low digits in the conversion, since a double is
  // exact only up to 2^53.
  return dispatchSampleType(sample.getDataType(), [&sample, &value](auto zero) {
    decltype(zero) v;
    std::memcpy(&v, sample.getValueAddr(), sizeof(v));
    value = static_cast<double>(v);
  });
}

}  // namespace

// Typical path of a scalar setter: setScalarUint16 picks setMetadataScalar for uint16_t, which
// turns the tag into its name and calls replaceMetadataItem with one dimension of length 1.
QVStatusCode QVIMetadataWriteAccessor::setProjectedCsTypeKey(uint16_t key) {
  return setScalarUint16(QVI_TAG_GEO_ProjectedCSTypeGeoKey, key);
}

QVStatusCode QVIMetadataWriteAccessor::setHorizontalDatum(uint16_t datum) {
  return setScalarUint16(QVI_TAG_GEO_HORIZONTAL_DATUM, datum);
}

// Writes the IMAGE item; the IMG item whose name has the same ending is a separate one and is left
// as it is.
QVStatusCode QVIMetadataWriteAccessor::setHorizontalUnits(uint16_t units) {
  return setScalarUint16(QVI_TAG_IMAGE_HORIZONTAL_UNITS, units);
}

QVStatusCode QVIMetadataWriteAccessor::setZResolution(double resolution) {
  return setScalarFloat64(QVI_TAG_IMAGE_Z_RESOLUTION, resolution);
}

// A null text fails while the new item is being built, so the comment stored earlier survives.
QVStatusCode QVIMetadataWriteAccessor::setComment(const char *comment) {
  return setScalarAscii(QVI_TAG_ASCII_COMMENT, comment);
}

QVStatusCode QVIMetadataWriteAccessor::setDimensions(uint32_t width, uint32_t height) {
  const QVStatusCode status = setScalarUint32(QVI_TAG_IMAGE_WIDTH, width);
  if (status != QV_STATUS_SUCCESS) return status;
  return setScalarUint32(QVI_TAG_IMAGE_HEIGHT, height);
}

QVStatusCode QVIMetadataWriteAccessor::setInputFormat(const char *format) {
  return setScalarAscii(QVI_TAG_IMAGE_INPUT_FORMAT, format);
}

QVStatusCode QVIMetadataWriteAccessor::setInputName(const char *name) {
  return setScalarAscii(QVI_TAG_IMAGE_INPUT_NAME, name);
}

// A double holds whole numbers exactly up to 2^53, far beyond the 32-bit range.
QVStatusCode QVIMetadataWriteAccessor::setInputFileSize(double size) {
  return setScalarFloat64(QVI_TAG_IMAGE_INPUT_FILE_SIZE, size);
}

// Kept as one vector item, so the three numbers are replaced together; readers rely on the order
// major, minor, revision.
QVStatusCode QVIMetadataWriteAccessor::setCompressionVersion(int32_t major, int32_t minor, int32_t revision) {
  const int32_t version[] = {major, minor, revision};
  return setVectorSint32(QVI_TAG_IMAGE_COMPRESSION_VERSION, version, 3);
}

QVStatusCode QVIMetadataWriteAccessor::setCreationDate(const char *date) {
  return setScalarAscii(QVI_TAG_IMAGE_CREATION_DATE, date);
}

QVStatusCode QVIMetadataWriteAccessor::setTargetCompressionRatio(float ratio) {
  return setScalarFloat32(QVI_TAG_IMAGE_TARGET_COMPRESSION_RATIO, ratio);
}

QVStatusCode QVIMetadataWriteAccessor::setCompressionLevels(uint32_t levels) {
  return setScalarUint32(QVI_TAG_IMAGE_COMPRESSION_NLEV, levels);
}

QVStatusCode QVIMetadataWriteAccessor::setCompressionWeight(float weight) {
  return setScalarFloat32(QVI_TAG_IMAGE_COMPRESSION_WEIGHT, weight);
}

QVStatusCode QVIMetadataWriteAccessor::setCompressionKWeight(float weight) {
  return setScalarFloat32(QVI_TAG_IMAGE_COMPRESSION_KWEIGHT, weight);
}

QVStatusCode QVIMetadataWriteAccessor::setCompressionGamma(float gamma) {
  return setScalarFloat32(QVI_TAG_IMAGE_COMPRESSION_GAMMA, gamma);
}

QVStatusCode QVIMetadataWriteAccessor::setCompressionBlockSize(uint32_t size) {
  return setScalarUint32(QVI_TAG_IMAGE_COMPRESSION_BLOCK_SIZE, size);
}

QVStatusCode QVIMetadataWriteAccessor::setNoDither() { return setScalarUint8(QVI_TAG_IMAGE_NO_DITHER, 0); }

// A colour space or data type without a code leaves any earlier item in place; removePixelProps
// clears all three items when old values must not remain.
QVStatusCode QVIMetadataWriteAccessor::setPixelProps(const QVIPixel &pixel, bool forceBits) {
  uint32_t code = 0;
  QVStatusCode status = QV_STATUS_SUCCESS;
  if (schemeCodeFromColorSpace(pixel.getColorSpace(), code)) {
    status = setScalarUint32(QVI_TAG_IMAGE_COLOR_SCHEME, code);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  if (dataTypeCodeFromSampleType(pixel.getDataType(), code)) {
    status = setScalarUint32(QVI_TAG_IMAGE_DATA_TYPE, code);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return setBitsPerSample(pixel, forceBits);
}

// Compares the largest used bit count with the largest storage width over the bands. Bands of
// 16-bit storage with 12 used bits give 12 and 16, so 12 is written. Full 8-bit bands give 8 and
// 8, so nothing is written unless forced or an item already exists.
QVStatusCode QVIMetadataWriteAccessor::setBitsPerSample(const QVIPixel &pixel, bool force) {
  uint32_t bits = 0;
  uint32_t fullBits = 0;
  for (uint16_t band = 0; band < pixel.getNumBands(); ++band) {
    bits = std::max(bits, pixel.getSample(band)->getBitsPerSample());
    fullBits = std::max(fullBits, 8 * pixel.getSample(band)->getNumBytes());
  }
  // An existing item is rewritten even at full width, because otherwise it would keep describing
  // the earlier pixel.
  if (!write_->hasTag(QVI_TAG_IMAGE_BITS_PER_SAMPLE) && bits == fullBits && !force) return QV_STATUS_SUCCESS;
  // The item is 16 bits wide, so the count is capped before the cast: 70000 becomes 65535, where a
  // plain cast would wrap to 4464.
  return setScalarUint16(QVI_TAG_IMAGE_BITS_PER_SAMPLE, static_cast<uint16_t>(std::min<uint32_t>(bits, 0xFFFF)));
}

// Reduces all bands to one common range. With minimum bands 10, 3, 7 and maximum bands 200, 250,
// 90 the bounds passed on are 3 and 250. Nothing is written until every band has been read, so an
// unsupported band leaves the stored range unchanged.
QVStatusCode QVIMetadataWriteAccessor::setDynamicRange(const QVIPixel &minPixel, const QVIPixel &maxPixel) {
  if (minPixel.getNumBands() == 0 || maxPixel.getNumBands() == 0) return QV_STATUS_UNSUPPORTED_DATATYPE;
  double min = 0.0;
  double max = 0.0;
  for (uint16_t band = 0; band < minPixel.getNumBands(); ++band) {
    double v = 0.0;
    if (!bandValue(*minPixel.getSample(band), v)) return QV_STATUS_UNSUPPORTED_DATATYPE;
    // The first band seeds the result. Starting from 0 would give a minimum of 0 for bands that
    // are all positive.
    min = band == 0 ? v : std::min(min, v);
  }
  for (uint16_t band = 0; band < maxPixel.getNumBands(); ++band) {
    double v = 0.0;
    if (!bandValue(*maxPixel.getSample(band), v)) return QV_STATUS_UNSUPPORTED_DATATYPE;
    // Seeded by the first band for the same reason: bands of -5 and -2 must give -2, not 0.
    max = band == 0 ? v : std::max(max, v);
  }
  return setDynamicRangeBounds(min, max);
}

QVStatusCode QVIMetadataWriteAccessor::setDynamicRangeBounds(double min, double max) {
  double window = 0.0;
  double level = 0.0;
  QVIUtils::rangeToCentreSize(min, max, window, level);
  const QVStatusCode status = setScalarFloat64(QVI_TAG_IMAGE_DYNAMIC_RANGE_WINDOW, window);
  if (status != QV_STATUS_SUCCESS) return status;
  return setScalarFloat64(QVI_TAG_IMAGE_DYNAMIC_RANGE_LEVEL, level);
}

QVStatusCode QVIMetadataWriteAccessor::setBackgroundPixel(const QVIPixel &pixel) {
  return writePixelValues(
      pixel.getDataType() == QVI_SAMPLE_UINT8 ? QVI_TAG_IMAGE_NO_DATA_VALUE : QVI_TAG_IMAGE_DEFAULT_DATA_VALUE, pixel);
}

// The tag is TRANSPARENT_DATA_VALUE; the similarly named NO_DATA_VALUE item belongs to
// setBackgroundPixel.
QVStatusCode QVIMetadataWriteAccessor::setNoDataPixel(const QVIPixel &pixel) {
  return writePixelValues(QVI_TAG_IMAGE_TRANSPARENT_DATA_VALUE, pixel);
}

// Stores a pixel as a vector with one element per band. The element type is known only at run
// time, so the typed templates cannot be used.
QVStatusCode QVIMetadataWriteAccessor::writePixelValues(QVIMetadataTag tag, const QVIPixel &pixel) {
  const QVIMetadataType type = sampleToMetadataType(pixel.getDataType());
  // The metadata types start at 1, so 0 marks a pixel that has no single matching type. This is
  // tested before any memory is taken.
  if (type == 0) return QV_STATUS_UNSUPPORTED_DATATYPE;
  std::unique_ptr<unsigned char[]> values(packPixelValues(pixel));
  if (!values) return QV_STATUS_OUT_OF_MEMORY;
  const uint32_t count = pixel.getNumBands();
  return replaceMetadataItem(*write_, metadataNameFromTag(tag), type, values.get(), 1, &count);
}

// Lays the values end to end without padding: three 16-bit bands land at byte offsets 0, 2 and 4.
// The caller owns the array.
unsigned char *QVIMetadataWriteAccessor::packPixelValues(const QVIPixel &pixel) {
  unsigned char *values = new (std::nothrow) unsigned char[pixel.getNumBytes()];
  if (!values) return nullptr;
  unsigned char *out = values;
  for (uint16_t band = 0; band < pixel.getNumBands(); ++band) {
    const QVISample &sample = *pixel.getSample(band);
    // The copy must not read past the storage inside the sample, whatever size the sample reports.
    const uint32_t size = std::min(sample.getNumBytes(), QVISample::kValueCapacity);
    std::memcpy(out, sample.getValueAddr(), size);
    out += sample.getNumBytes();
  }
  return values;
}

// Stores the table as a two-dimensional item with the band count first, so 256 entries give the
// shape 3 by 256, or 768 bytes.
QVStatusCode QVIMetadataWriteAccessor::setLookupTable(const QVIPixelLookupTable &table) {
  if (table.getDataType() != QVI_SAMPLE_UINT8 || table.getNumBands() != 3) return QV_STATUS_BAD_LUT_PIXEL;
  const uint32_t dims[] = {table.getNumBands(), table.getNumEntries()};
  return replaceMetadataItem(*write_, metadataNameFromTag(QVI_TAG_IMAGE_INPUT_LUT), QVI_METADATA_UINT8,
                             table.getTable(), 2, dims);
}

// Writes the origin as one vector and the rest as scalars. An unrotated coordinate does not erase
// rotations stored earlier, so call removeGeoCoord first when the database may describe another
// image.
QVStatusCode QVIMetadataWriteAccessor::setGeoCoord(const QVIGeoCoord &geoCoord) {
  const double origin[] = {geoCoord.getX(), geoCoord.getY()};
  QVStatusCode status = setVectorFloat64(QVI_TAG_IMAGE_XY_ORIGIN, origin, 2);
  if (status != QV_STATUS_SUCCESS) return status;
  status = setScalarFloat64(QVI_TAG_IMAGE_X_RESOLUTION, geoCoord.getXRes());
  if (status != QV_STATUS_SUCCESS) return status;
  // The sign is flipped on storing: a Y resolution of -0.5 is kept as 0.5. Code that reads the
  // item back into a coordinate has to flip it again.
  status = setScalarFloat64(QVI_TAG_IMAGE_Y_RESOLUTION, -geoCoord.getYRes());
  if (status != QV_STATUS_SUCCESS) return status;
  // A NaN rotation counts as not 0.
  if (!(geoCoord.getXRot() == 0.0) || !(geoCoord.getYRot() == 0.0)) {
    // Both rotations are written even if only one is not 0, so that the pair always comes from the
    // same coordinate.
    status = setScalarFloat64(QVI_TAG_IMAGE_X_ROTATION, geoCoord.getXRot());
    if (status != QV_STATUS_SUCCESS) return status;
    status = setScalarFloat64(QVI_TAG_IMAGE_Y_ROTATION, geoCoord.getYRot());
    if (status != QV_STATUS_SUCCESS) return status;
  }
  if (geoCoord.getWKT()) return setScalarAscii(QVI_TAG_IMAGE_WKT, geoCoord.getWKT());
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataWriteAccessor::removeTags(const QVIMetadataTag *tags, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // An absent item is no error, which lets a group be removed twice or after only some of its
    // items were written.
    if (!write_->hasTag(tags[i])) continue;
    const QVStatusCode status = write_->removeTag(tags[i]);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIMetadataWriteAccessor::removeDimensions() {
  static const QVIMetadataTag tags[] = {QVI_TAG_IMAGE_WIDTH, QVI_TAG_IMAGE_HEIGHT};
  return removeTags(tags, std::size(tags));
}

QVStatusCode QVIMetadataWriteAccessor::removeInputName() {
  static const QVIMetadataTag tags[] = {QVI_TAG_IMAGE_INPUT_NAME};
  return removeTags(tags, std::size(tags));
}

QVStatusCode QVIMetadataWriteAccessor::removePixelProps() {
  static const QVIMetadataTag tags[] = {QVI_TAG_IMAGE_COLOR_SCHEME, QVI_TAG_IMAGE_DATA_TYPE,
                                        QVI_TAG_IMAGE_BITS_PER_SAMPLE};
  return removeTags(tags, std::size(tags));
}

QVStatusCode QVIMetadataWriteAccessor::removeDynamicRange() {
  static const QVIMetadataTag tags[] = {QVI_TAG_IMAGE_DYNAMIC_RANGE_WINDOW, QVI_TAG_IMAGE_DYNAMIC_RANGE_LEVEL};
  return removeTags(tags, std::size(tags));
}

QVStatusCode QVIMetadataWriteAccessor::removeLookupTable() {
  static const QVIMetadataTag tags[] = {QVI_TAG_IMAGE_INPUT_LUT};
  return removeTags(tags, std::size(tags));
}

// The setter chooses one of two tags by pixel type, and the type used earlier is not known here,
// so both are cleared.
QVStatusCode QVIMetadataWriteAccessor::removeBackgroundPixel() {
  static const QVIMetadataTag tags[] = {QVI_TAG_IMAGE_DEFAULT_DATA_VALUE, QVI_TAG_IMAGE_NO_DATA_VALUE};
  return removeTags(tags, std::size(tags));
}

QVStatusCode QVIMetadataWriteAccessor::removeNoDataPixel() {
  static const QVIMetadataTag tags[] = {QVI_TAG_IMAGE_TRANSPARENT_DATA_VALUE};
  return removeTags(tags, std::size(tags));
}

QVStatusCode QVIMetadataWriteAccessor::removeGeoCoord() {
  static const QVIMetadataTag tags[] = {QVI_TAG_IMAGE_XY_ORIGIN,    QVI_TAG_IMAGE_X_RESOLUTION,
                                        QVI_TAG_IMAGE_Y_RESOLUTION, QVI_TAG_IMAGE_X_ROTATION,
                                        QVI_TAG_IMAGE_Y_ROTATION,   QVI_TAG_IMAGE_WKT};
  return removeTags(tags, std::size(tags));
}

// Runs the groups through a table of member function pointers and stops at the first failure,
// leaving the later groups untouched. A new group takes part only once it is listed here.
QVStatusCode QVIMetadataWriteAccessor::removeImageDescription() {
  QVStatusCode (QVIMetadataWriteAccessor::*const groups[])() = {
      &QVIMetadataWriteAccessor::removeDimensions,      &QVIMetadataWriteAccessor::removePixelProps,
      &QVIMetadataWriteAccessor::removeDynamicRange,    &QVIMetadataWriteAccessor::removeLookupTable,
      &QVIMetadataWriteAccessor::removeBackgroundPixel, &QVIMetadataWriteAccessor::removeNoDataPixel,
      &QVIMetadataWriteAccessor::removeGeoCoord};
  for (auto group : groups) {
    const QVStatusCode status = (this->*group)();
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane

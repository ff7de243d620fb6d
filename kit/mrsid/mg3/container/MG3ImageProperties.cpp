/*
 * Serialises an image's optional geo values, extra value and two pixels as a flag byte followed by
 * the parts whose bits are set. Reading and writing go through the same order, geo, extra,
 * no-data, background, so a change to one side must be matched on the other. Both pixels share one
 * layout: a 16-bit band count, a one-byte sample code, then the band values. Pixels are held as
 * owned copies, and the setters and assignment share one copying helper that reports failure as a
 * status.
 */
#include "mg3/container/MG3ImageProperties.h"

#include <new>
#include <vector>

#include "QVUtilException.h"
#include "mg3/container/MG3BigEndian.h"
#include "mg3/container/MG3Guarded.h"
#include "mg3/container/MG3SampleType.h"

namespace Quovane {

namespace {

// The bits rise in the order the parts follow the flag byte. A byte of 0x5, for example, announces
// geo values and then a no-data pixel.
const uint8_t kGeo = 0x1, kExtra = 0x2, kNoData = 0x4, kBackground = 0x8, kAllFlags = 0xF;

// Bytes per band value of a pixel code, 0 for codes stored without values.
unsigned valueBytes(int32_t code) {
  switch (code) {
    case MG3_SAMPLE_UINT8:
    case MG3_SAMPLE_SINT8:
      return 1;
    case MG3_SAMPLE_UINT16:
    case MG3_SAMPLE_SINT16:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

MG3ImageProperties::MG3ImageProperties() : geoPresent_(false), geo_(), extraPresent_(false), extra_(0) {}

// Delegating first gives the assignment initialised members to overwrite. It also means the object
// counts as constructed, so its destructor runs if the assignment throws.
MG3ImageProperties::MG3ImageProperties(const MG3ImageProperties &other) : MG3ImageProperties() { *this = other; }

MG3ImageProperties &MG3ImageProperties::operator=(const MG3ImageProperties &other) {
  if (this == &other) return *this;
  geoPresent_ = other.geoPresent_;
  for (int i = 0; i < GEO_VALUES; ++i) geo_[i] = other.geo_[i];
  extraPresent_ = other.extraPresent_;
  extra_ = other.extra_;
  // Assignment has no status to return, so a refused pixel becomes an exception. The geo and extra
  // values are already replaced by then and are not rolled back.
  QVStatusCode status = setNoDataPixel(other.getNoDataPixel());
  if (status == QV_STATUS_SUCCESS) status = setBackgroundPixel(other.getBackgroundPixel());
  if (status != QV_STATUS_SUCCESS) throw QVUtilException(status);
  return *this;
}

MG3ImageProperties::~MG3ImageProperties() {}

void MG3ImageProperties::clear() {
  noData_.reset();
  background_.reset();
}

void MG3ImageProperties::setGeo(const double values[GEO_VALUES]) {
  for (int i = 0; i < GEO_VALUES; ++i) geo_[i] = values[i];
  geoPresent_ = true;
}

void MG3ImageProperties::setExtra(int32_t value) {
  extra_ = value;
  extraPresent_ = true;
}

// The new pixel is built before reset() deletes the old one, so passing the pixel already held in
// the target works. If the pixel's constructor throws, the target keeps its old pixel; if the
// allocation yields null, the target ends up empty.
QVStatusCode MG3ImageProperties::copyPixel(const QVIPixel *from, std::unique_ptr<QVIPixel> &to) {
  if (!from) {
    to.reset();
    return QV_STATUS_SUCCESS;
  }
  // The pixel's copy throws what refuses it.
  return mg3Guarded([&]() -> QVStatusCode {
    to.reset(new (std::nothrow) QVIPixel(*from));
    return to ? QV_STATUS_SUCCESS : QV_STATUS_MG3_OUT_OF_MEMORY;
  });
}

QVStatusCode MG3ImageProperties::setNoDataPixel(const QVIPixel *pixel) { return copyPixel(pixel, noData_); }
QVStatusCode MG3ImageProperties::setBackgroundPixel(const QVIPixel *pixel) { return copyPixel(pixel, background_); }

QVStatusCode MG3ImageProperties::read(QVIOStreamInf &stream, int32_t colorSpaceCode) {
  uint8_t flags;
  if (!MG3BigEndian::readU8(stream, flags)) return QV_STATUS_MG3_READ_FAILED;
  geoPresent_ = (flags & kGeo) != 0;
  extraPresent_ = (flags & kExtra) != 0;
  // Unknown bits would mean parts of unknown length, so 0x10 and above is refused before anything
  // after the flag byte is read.
  if (flags > kAllFlags) return QV_STATUS_MG3_INCONSISTENT_DATA;
  if (flags & kGeo)
    for (double &value : geo_)
      if (!MG3BigEndian::readF64(stream, value)) return QV_STATUS_MG3_READ_FAILED;
  if (flags & kExtra) {
    uint32_t extra;
    if (!MG3BigEndian::readU32(stream, extra)) return QV_STATUS_MG3_READ_FAILED;
    extra_ = static_cast<int32_t>(extra);
  }
  const QVIColorSpace colorSpace = mg3ColorSpaceToQVI(colorSpaceCode);
  if (flags & kNoData) {
    // Emptied first because readPixel can succeed without storing anything, and an earlier pixel
    // would otherwise pass for the one in this record.
    noData_.reset();
    const QVStatusCode status = readPixel(stream, colorSpace, noData_);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  if (flags & kBackground) {
    background_.reset();
    return readPixel(stream, colorSpace, background_);
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3ImageProperties::readPixel(QVIOStreamInf &stream, QVIColorSpace colorSpace,
                                           std::unique_ptr<QVIPixel> &out) {
  uint16_t bands;
  uint8_t code;
  if (!MG3BigEndian::readU16(stream, bands) || !MG3BigEndian::readU8(stream, code)) return QV_STATUS_MG3_READ_FAILED;
  const unsigned width = valueBytes(code);
  // Such a code ends the pixel after its three header bytes. It counts as success with no pixel
  // stored, whatever the band count, and the stream stands at the next part.
  if (width == 0) return QV_STATUS_SUCCESS;
  // A pixel without bands would be installed as the image's background and read band by band.
  if (bands == 0) return QV_STATUS_MG3_INCONSISTENT_DATA;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(bands) * width);
  } catch (const std::bad_alloc &) {
    return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  // All values are fetched before the pixel is created, so a short stream leaves none behind. The
  // size fits 32 bits: at most 65535 bands of 2 bytes, 131070 in all.
  if (stream.read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) return QV_STATUS_MG3_READ_FAILED;
  const QVStatusCode made = mg3Guarded([&]() -> QVStatusCode {
    out.reset(new (std::nothrow) QVIPixel(colorSpace, bands, mg3SampleTypeToQVI(code)));
    return out ? QV_STATUS_SUCCESS : QV_STATUS_MG3_OUT_OF_MEMORY;
  });
  if (made != QV_STATUS_SUCCESS) return made;
  for (uint16_t band = 0; band < bands; ++band) {
    const uint8_t *v = &bytes[size_t(band) * width];
    // The high byte comes first: 0x12 0x34 gives 0x1234, and 0xFF 0xFE read as signed gives -2.
    // With one-byte values v[1] belongs to the next band, or lies past the end for the last one,
    // so it is not touched.
    const uint16_t wide = static_cast<uint16_t>((v[0] << 8) | (width == 2 ? v[1] : 0));
    switch (code) {
      case MG3_SAMPLE_UINT8:
        out->setSampleValueUint8(band, v[0]);
        break;
      case MG3_SAMPLE_SINT8:
        out->setSampleValueSint8(band, static_cast<int8_t>(v[0]));
        break;
      case MG3_SAMPLE_UINT16:
        out->setSampleValueUint16(band, wide);
        break;
      case MG3_SAMPLE_SINT16:
        out->setSampleValueSint16(band, static_cast<int16_t>(wide));
        break;
    }
  }
  return QV_STATUS_SUCCESS;
}

bool MG3ImageProperties::writePixel(QVIOStreamInf &stream, const QVIPixel &pixel) {
  const int32_t code = mg3SampleTypeFromQVI(pixel.getDataType());
  // The count and code go out for any pixel. A code outside the four cases below gets no values,
  // which is the form readPixel accepts as a pixel without values.
  if (!MG3BigEndian::writeU16(stream, pixel.getNumBands()) ||
      !MG3BigEndian::writeU8(stream, static_cast<uint8_t>(code)))
    return false;
  for (uint16_t band = 0; band < pixel.getNumBands(); ++band) {
    bool ok = true;
    switch (code) {
      case MG3_SAMPLE_UINT8:
        ok = MG3BigEndian::writeU8(stream, pixel.getSampleValueUint8(band));
        break;
      case MG3_SAMPLE_SINT8:
        ok = MG3BigEndian::writeU8(stream, static_cast<uint8_t>(pixel.getSampleValueSint8(band)));
        break;
      case MG3_SAMPLE_UINT16:
        ok = MG3BigEndian::writeU16(stream, pixel.getSampleValueUint16(band));
        break;
      case MG3_SAMPLE_SINT16:
        ok = MG3BigEndian::writeU16(stream, static_cast<uint16_t>(pixel.getSampleValueSint16(band)));
        break;
    }
    if (!ok) return false;
  }
  return true;
}

QVStatusCode MG3ImageProperties::write(QVIOStreamInf &stream) const {
  // The flags are derived from what is held now, so they agree with the parts written below. Geo
  // values and a background pixel alone give 0x1 | 0x8 = 0x9.
  const uint8_t flags = static_cast<uint8_t>((geoPresent_ ? kGeo : 0) | (extraPresent_ ? kExtra : 0) |
                                             (noData_ ? kNoData : 0) | (background_ ? kBackground : 0));
  bool ok = MG3BigEndian::writeU8(stream, flags);
  if (ok && geoPresent_)
    for (double value : geo_) ok = ok && MG3BigEndian::writeF64(stream, value);
  if (ok && extraPresent_) ok = MG3BigEndian::writeU32(stream, static_cast<uint32_t>(extra_));
  if (ok && noData_) ok = writePixel(stream, *noData_);
  if (ok && background_) ok = writePixel(stream, *background_);
  return ok ? QV_STATUS_SUCCESS : QV_STATUS_MG3_WRITE_FAILED;
}

}  // namespace Quovane

/*
 * Holds a pixel as a colour space and an owned array of samples, one per band, and spreads
 * pixel-wide work over that array. Construction allocates the array, then fills it from given
 * samples or from the roles that bandRolesOf lists for the colour space. Samples keep their value
 * inline, so copying a pixel shares nothing with the source. The typed accessors pass a pointer to
 * a QVISample method to a few private templates, which hold the band checks and loops. A failed
 * allocation throws QVUtilException, so a constructed pixel has an array even with zero bands.
 */
#include "QVIPixel.h"

#include <new>

#include "QVUtilException.h"

namespace Quovane {

namespace {

// The colour roles of the bands a colour space names (alpha bits cleared), or null when the
// colour space keeps default samples.
struct BandRoles {
  const QVIColor *colors;
  uint16_t count;
  // Set when the bands, however many there are, take the unspecified role; colors is null then and
  // count is not used.
  bool anyCount;
};

// Expects the space without its alpha bits, as alpha is placed by the caller after the listed
// roles. The arrays are static, so the returned pointer stays valid after the call.
BandRoles bandRolesOf(QVIColorSpace baseSpace) {
  static const QVIColor gray[] = {QVI_COLOR_GRAY};
  static const QVIColor rgb[] = {QVI_COLOR_RED, QVI_COLOR_GREEN, QVI_COLOR_BLUE};
  static const QVIColor other3[] = {QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED};
  static const QVIColor cmyk[] = {QVI_COLOR_CYAN, QVI_COLOR_MAGENTA, QVI_COLOR_YELLOW, QVI_COLOR_BLACK};
  static const QVIColor other4[] = {QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED, QVI_COLOR_UNSPECIFIED,
                                    QVI_COLOR_UNSPECIFIED};
  switch (baseSpace) {
    case QVI_COLORSPACE_GRAYSCALE:
      return {gray, 1, false};
    case QVI_COLORSPACE_RGB:
      return {rgb, 3, false};
    case QVI_COLORSPACE_OTHER_3BAND:
      return {other3, 3, false};
    case QVI_COLORSPACE_CMYK:
      return {cmyk, 4, false};
    case QVI_COLORSPACE_OTHER_4BAND:
      return {other4, 4, false};
    case QVI_COLORSPACE_MULTIBAND:
      return {nullptr, 0, true};
    // With neither roles nor anyCount, buildSamples leaves the bands as uint8 samples, whatever
    // data type was asked for.
    default:
      return {nullptr, 0, false};
  }
}

}  // namespace

// samples_ is initialised first, in declaration order, so the allocation uses the parameter and
// not numBands_, which has no value yet. Given samples must number at least numBands, and dataType
// is then ignored.
QVIPixel::QVIPixel(QVIColorSpace colorSpace, uint16_t numBands, QVISampleType dataType, const QVISample *samples)
    : samples_(allocateSamples(numBands)), numBands_(numBands), colorSpace_(colorSpace) {
  if (samples)
    copySamples(samples);
  else
    buildSamples(dataType);
}

QVIPixel::QVIPixel(const QVISample *samples, uint16_t numBands, QVIColorSpace colorSpace)
    : samples_(allocateSamples(numBands)), numBands_(numBands), colorSpace_(colorSpace) {
  // Without samples the bands stay as allocated: unspecified colour, uint8, value 0.
  if (samples) copySamples(samples);
}

QVIPixel::QVIPixel(const QVIPixel &other)
    : samples_(allocateSamples(other.numBands_)), numBands_(other.numBands_), colorSpace_(other.colorSpace_) {
  copySamples(other.samples_);
}

QVIPixel &QVIPixel::operator=(const QVIPixel &other) {
  if (this == &other) return *this;
  // Allocate before freeing, so that a failed allocation leaves this pixel as it was.
  QVISample *samples = allocateSamples(other.numBands_);
  for (uint16_t band = 0; band < other.numBands_; ++band) samples[band] = other.samples_[band];
  // The new array is complete by now, and the steps from here on are plain assignments, so
  // samples_ cannot be left dangling.
  freeSamples();
  samples_ = samples;
  numBands_ = other.numBands_;
  colorSpace_ = other.colorSpace_;
  return *this;
}

QVIPixel::~QVIPixel() { freeSamples(); }

QVISample *QVIPixel::allocateSamples(uint16_t numBands) {
  // The elements are default-constructed, which gives bands that are not filled later a defined
  // content. Zero bands still yield a non-null array that must be deleted.
  QVISample *samples = new (std::nothrow) QVISample[numBands];
  if (!samples) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  return samples;
}

void QVIPixel::copySamples(const QVISample *samples) {
  for (uint16_t band = 0; band < numBands_; ++band) samples_[band] = samples[band];
}

void QVIPixel::buildSamples(QVISampleType dataType) {
  const BandRoles roles = bandRolesOf(colorSpaceWithoutAlpha(colorSpace_));
  // This branch ends the build, so a multiband space with alpha gets no band with the alpha role.
  if (roles.anyCount) {
    for (uint16_t band = 0; band < numBands_; ++band)
      samples_[band] = QVISample(QVI_COLOR_UNSPECIFIED, dataType, nullptr);
    return;
  }
  if (!roles.colors) return;
  // Only bands that exist get a role: a caller may ask for fewer bands than the colour space names.
  for (uint16_t band = 0; band < roles.count && band < numBands_; ++band)
    samples_[band] = QVISample(roles.colors[band], dataType, nullptr);
  // Alpha takes the band right after the colours: RGB with alpha and 4 bands puts it in band 3.
  // With 3 bands there is no room and it is left out; with 5, band 4 keeps its default sample.
  if (colorSpaceHasAlpha(colorSpace_) && roles.count < numBands_)
    samples_[roles.count] = QVISample(QVI_COLOR_ALPHA, dataType, nullptr);
}

void QVIPixel::freeSamples() {
  delete[] samples_;
  samples_ = nullptr;
}

// Band values and colour roles count here as well as the layout, unlike in checkCompatibility.
bool QVIPixel::operator==(const QVIPixel &other) const {
  if (colorSpace_ != other.colorSpace_ || numBands_ != other.numBands_) return false;
  for (uint16_t band = 0; band < numBands_; ++band)
    if (samples_[band] != other.samples_[band]) return false;
  return true;
}

// Compares the layout only. The order of the tests decides which status is reported when several
// things differ.
QVStatusCode QVIPixel::checkCompatibility(const QVIPixel &other) const {
  if (getDataType() != other.getDataType()) return QV_STATUS_DATATYPE_MISMATCH;
  if (colorSpace_ != other.colorSpace_) return QV_STATUS_COLORSPACE_MISMATCH;
  if (numBands_ != other.numBands_) return QV_STATUS_BAND_COUNT_MISMATCH;
  return QV_STATUS_SUCCESS;
}

QVISampleType QVIPixel::getDataType() const {
  // Without this test an empty pixel would read samples_[0] beyond its array.
  if (numBands_ == 0) return QVI_SAMPLE_INVALID;
  const QVISampleType type = samples_[0].getDataType();
  for (uint16_t band = 1; band < numBands_; ++band)
    if (samples_[band].getDataType() != type) return QVI_SAMPLE_INVALID;
  return type;
}

const void *QVIPixel::getSampleValueAddr(uint16_t band) const {
  return band < numBands_ ? samples_[band].getValueAddr() : nullptr;
}

void *QVIPixel::getSampleValueAddr(uint16_t band) { return band < numBands_ ? samples_[band].getValueAddr() : nullptr; }

// Sizes are summed band by band because they may differ: bands of 1, 2 and 4 bytes give 7 here and
// 4 in getMaxBytesPerSample.
uint32_t QVIPixel::getNumBytes() const {
  uint32_t total = 0;
  for (uint16_t band = 0; band < numBands_; ++band) total += samples_[band].getNumBytes();
  return total;
}

uint32_t QVIPixel::getMaxBytesPerSample() const {
  uint32_t largest = 0;
  for (uint16_t band = 0; band < numBands_; ++band)
    if (samples_[band].getNumBytes() > largest) largest = samples_[band].getNumBytes();
  return largest;
}

// T follows from the getter, and T{} is the 0 answered for a band out of range.
template <typename T>
T QVIPixel::getOne(uint16_t band, T (QVISample::*getter)() const) const {
  return band < numBands_ ? (samples_[band].*getter)() : T{};
}

// T is deduced from both the setter and the value, so the two must agree exactly; for
// setSampleValueBytes it is const void *.
template <typename T>
void QVIPixel::setOne(uint16_t band, void (QVISample::*setter)(T), T value) {
  if (band < numBands_) (samples_[band].*setter)(value);
}

template <typename T>
void QVIPixel::setAll(void (QVISample::*setter)(T), T value) {
  for (uint16_t band = 0; band < numBands_; ++band) (samples_[band].*setter)(value);
}

// No length is passed, so values must hold at least numBands_ elements.
template <typename T>
void QVIPixel::setEach(void (QVISample::*setter)(T), const T *values) {
  for (uint16_t band = 0; band < numBands_; ++band) (samples_[band].*setter)(values[band]);
}

// Stops at the first band that fails. A pixel without bands passes any test, so it counts as both
// minimum and maximum.
bool QVIPixel::allSamples(bool (QVISample::*test)() const) const {
  for (uint16_t band = 0; band < numBands_; ++band)
    if (!(samples_[band].*test)()) return false;
  return true;
}

// The bytes are read as the named type without conversion: on a little-endian machine a uint16
// band holding 300 (0x012C) reads as 44 (0x2C) here.
uint8_t QVIPixel::getSampleValueUint8(uint16_t band) const { return getOne(band, &QVISample::getValueUint8); }
int8_t QVIPixel::getSampleValueSint8(uint16_t band) const { return getOne(band, &QVISample::getValueSint8); }
uint16_t QVIPixel::getSampleValueUint16(uint16_t band) const { return getOne(band, &QVISample::getValueUint16); }
int16_t QVIPixel::getSampleValueSint16(uint16_t band) const { return getOne(band, &QVISample::getValueSint16); }
float QVIPixel::getSampleValueFloat32(uint16_t band) const { return getOne(band, &QVISample::getValueFloat32); }

// Only the bytes of the named type are overwritten. Storing 5 in a uint16 band that holds 300
// gives 0x0105, or 261, on a little-endian machine.
void QVIPixel::setSampleValueUint8(uint16_t band, uint8_t value) { setOne(band, &QVISample::setValueUint8, value); }
void QVIPixel::setSampleValueSint8(uint16_t band, int8_t value) { setOne(band, &QVISample::setValueSint8, value); }
void QVIPixel::setSampleValueUint16(uint16_t band, uint16_t value) { setOne(band, &QVISample::setValueUint16, value); }
void QVIPixel::setSampleValueSint16(uint16_t band, int16_t value) { setOne(band, &QVISample::setValueSint16, value); }
void QVIPixel::setSampleValueFloat32(uint16_t band, float value) { setOne(band, &QVISample::setValueFloat32, value); }
// The band's own size, at most 8 bytes, decides how much is read from bytes.
void QVIPixel::setSampleValueBytes(uint16_t band, const void *bytes) { setOne(band, &QVISample::setValueBytes, bytes); }

void QVIPixel::setSampleValuesUint8(uint8_t value) { setAll(&QVISample::setValueUint8, value); }
void QVIPixel::setSampleValuesSint8(int8_t value) { setAll(&QVISample::setValueSint8, value); }
void QVIPixel::setSampleValuesUint16(uint16_t value) { setAll(&QVISample::setValueUint16, value); }
void QVIPixel::setSampleValuesSint16(int16_t value) { setAll(&QVISample::setValueSint16, value); }
void QVIPixel::setSampleValuesFloat32(float value) { setAll(&QVISample::setValueFloat32, value); }

void QVIPixel::setSampleValuesUint8(const uint8_t *values) { setEach(&QVISample::setValueUint8, values); }
void QVIPixel::setSampleValuesSint8(const int8_t *values) { setEach(&QVISample::setValueSint8, values); }
void QVIPixel::setSampleValuesUint16(const uint16_t *values) { setEach(&QVISample::setValueUint16, values); }
void QVIPixel::setSampleValuesSint16(const int16_t *values) { setEach(&QVISample::setValueSint16, values); }
void QVIPixel::setSampleValuesFloat32(const float *values) { setEach(&QVISample::setValueFloat32, values); }

// Unlike the typed setters, this goes by each band's own data type, so bands of mixed types each
// get their proper limit.
void QVIPixel::setSampleValuesToMin() {
  for (uint16_t band = 0; band < numBands_; ++band) samples_[band].setValueToMin();
}

void QVIPixel::setSampleValuesToMax() {
  for (uint16_t band = 0; band < numBands_; ++band) samples_[band].setValueToMax();
}

bool QVIPixel::areSampleValuesMin() const { return allSamples(&QVISample::isMinValue); }
bool QVIPixel::areSampleValuesMax() const { return allSamples(&QVISample::isMaxValue); }

}  // namespace Quovane

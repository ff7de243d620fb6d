// A pixel description or value: a colour space and one sample per band. The same class describes
// the pixels of an image or buffer and holds concrete pixels (background, no-data, range bounds).
#pragma once

#include <cstdint>

#include "QVIColorSpace.h"
#include "QVISample.h"
#include "QVStatus.h"

namespace Quovane {

class QVIPixel {
 public:
  // Without samples, builds the bands of the colour space with the data type (see buildSamples).
  QVIPixel(QVIColorSpace colorSpace, uint16_t numBands, QVISampleType dataType, const QVISample *samples = nullptr);
  QVIPixel(const QVISample *samples, uint16_t numBands, QVIColorSpace colorSpace);
  QVIPixel(const QVIPixel &other);
  QVIPixel &operator=(const QVIPixel &other);
  virtual ~QVIPixel();

  bool operator==(const QVIPixel &other) const;
  bool operator!=(const QVIPixel &other) const { return !(*this == other); }
  QVStatusCode checkCompatibility(const QVIPixel &other) const;

  // The common data type of the bands, QVI_SAMPLE_INVALID when they differ or there are none.
  QVISampleType getDataType() const;
  uint16_t getNumBands() const { return numBands_; }
  QVIColorSpace getColorSpace() const { return colorSpace_; }
  const QVISample *getSamples() const { return samples_; }
  QVISample *getSamples() { return samples_; }
  // Null for a band at or beyond the band count.
  const QVISample *getSample(uint16_t band) const { return band < numBands_ ? &samples_[band] : nullptr; }
  QVISample *getSample(uint16_t band) { return band < numBands_ ? &samples_[band] : nullptr; }
  const void *getSampleValueAddr(uint16_t band) const;
  void *getSampleValueAddr(uint16_t band);
  uint32_t getNumBytes() const;
  uint32_t getMaxBytesPerSample() const;

  // Per-band access reads 0 and writes nothing for a band beyond the band count; no call looks
  // at the band's data type.
  uint8_t getSampleValueUint8(uint16_t band) const;
  int8_t getSampleValueSint8(uint16_t band) const;
  uint16_t getSampleValueUint16(uint16_t band) const;
  int16_t getSampleValueSint16(uint16_t band) const;
  float getSampleValueFloat32(uint16_t band) const;
  void setSampleValueUint8(uint16_t band, uint8_t value);
  void setSampleValueSint8(uint16_t band, int8_t value);
  void setSampleValueUint16(uint16_t band, uint16_t value);
  void setSampleValueSint16(uint16_t band, int16_t value);
  void setSampleValueFloat32(uint16_t band, float value);
  void setSampleValueBytes(uint16_t band, const void *bytes);

  void setSampleValuesUint8(uint8_t value);
  void setSampleValuesSint8(int8_t value);
  void setSampleValuesUint16(uint16_t value);
  void setSampleValuesSint16(int16_t value);
  void setSampleValuesFloat32(float value);
  // Band i takes element i.
  void setSampleValuesUint8(const uint8_t *values);
  void setSampleValuesSint8(const int8_t *values);
  void setSampleValuesUint16(const uint16_t *values);
  void setSampleValuesSint16(const int16_t *values);
  void setSampleValuesFloat32(const float *values);
  void setSampleValuesToMin();
  void setSampleValuesToMax();
  bool areSampleValuesMin() const;
  bool areSampleValuesMax() const;

 private:
  static QVISample *allocateSamples(uint16_t numBands);
  void copySamples(const QVISample *samples);
  void buildSamples(QVISampleType dataType);
  void freeSamples();
  template <typename T>
  T getOne(uint16_t band, T (QVISample::*getter)() const) const;
  template <typename T>
  void setOne(uint16_t band, void (QVISample::*setter)(T), T value);
  template <typename T>
  void setAll(void (QVISample::*setter)(T), T value);
  template <typename T>
  void setEach(void (QVISample::*setter)(T), const T *values);
  bool allSamples(bool (QVISample::*test)() const) const;

  QVISample *samples_;
  uint16_t numBands_;
  QVIColorSpace colorSpace_;
};

}  // namespace Quovane

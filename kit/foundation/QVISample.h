// One band of a pixel: its data type, colour role, size and an 8-byte value in native byte order.
#pragma once

#include <cstdint>
#include <cstring>

#include "QVIColor.h"
#include "QVISampleType.h"
#include "QVStatus.h"

namespace Quovane {

class QVISample {
 public:
  static constexpr uint32_t kValueCapacity = 8;

  QVISample(QVIColor color, QVISampleType dataType, const void *value);
  QVISample();
  QVISample(const QVISample &other);
  virtual ~QVISample();
  virtual QVISample &operator=(const QVISample &other);

  bool operator==(const QVISample &other) const;
  bool operator!=(const QVISample &other) const { return !(*this == other); }
  QVStatusCode checkCompatibility(const QVISample &other) const;

  QVISampleType getDataType() const { return dataType_; }
  QVIColor getColor() const { return color_; }
  uint32_t getNumBytes() const { return numBytes_; }
  uint32_t getBitsPerSample() const { return bitsPerSample_; }
  void setBitsPerSample(uint32_t bits) { bitsPerSample_ = bits; }

  const void *getValueAddr() const { return value_; }
  void *getValueAddr() { return value_; }
  // Copies the sample's byte size from `bytes` (at most the 8 bytes the value holds).
  void setValueBytes(const void *bytes);

  void setValueUint8(uint8_t v) { store(v); }
  void setValueUint16(uint16_t v) { store(v); }
  void setValueUint32(uint32_t v) { store(v); }
  void setValueUint64(uint64_t v) { store(v); }
  void setValueSint8(int8_t v) { store(v); }
  void setValueSint16(int16_t v) { store(v); }
  void setValueSint32(int32_t v) { store(v); }
  void setValueSint64(int64_t v) { store(v); }
  void setValueFloat32(float v) { store(v); }
  void setValueFloat64(double v) { store(v); }

  uint8_t getValueUint8() const { return load<uint8_t>(); }
  uint16_t getValueUint16() const { return load<uint16_t>(); }
  uint32_t getValueUint32() const { return load<uint32_t>(); }
  uint64_t getValueUint64() const { return load<uint64_t>(); }
  int8_t getValueSint8() const { return load<int8_t>(); }
  int16_t getValueSint16() const { return load<int16_t>(); }
  int32_t getValueSint32() const { return load<int32_t>(); }
  int64_t getValueSint64() const { return load<int64_t>(); }
  float getValueFloat32() const { return load<float>(); }
  double getValueFloat64() const { return load<double>(); }

  // The natural range of the data type; the floating-point minimum is the smallest positive
  // normal value, which default dynamic ranges and backgrounds rely on.
  void setValueToMin();
  void setValueToMax();
  bool isMinValue() const;
  bool isMaxValue() const;

  // Compared in this sample's data type; a NaN on either side changes nothing.
  void updateMin(const QVISample &other);
  void updateMax(const QVISample &other);

 private:
  template <typename T>
  void store(T v) {
    std::memcpy(value_, &v, sizeof(T));
  }
  template <typename T>
  T load() const {
    T v;
    std::memcpy(&v, value_, sizeof(T));
    return v;
  }
  // Bytes of the value in use: the byte size, bounded by the storage (16-byte types hold 8).
  uint32_t valueBytes() const { return numBytes_ < kValueCapacity ? numBytes_ : kValueCapacity; }

  unsigned char value_[kValueCapacity];
  QVISampleType dataType_;
  QVIColor color_;
  uint32_t numBytes_;
  uint32_t bitsPerSample_;
};

}  // namespace Quovane

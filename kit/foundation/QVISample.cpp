#include "QVISample.h"

#include <limits>

#include "QVISampleDispatch.h"

namespace Quovane {

QVISample::QVISample(QVIColor color, QVISampleType dataType, const void *value)
    : m_value{},
      m_dataType(dataType),
      m_color(color),
      m_numBytes(sampleTypeNumBytes(dataType)),
      m_bitsPerSample(8 * m_numBytes) {
  if (value) setValueBytes(value);
}

QVISample::QVISample() : QVISample(QVI_COLOR_UNSPECIFIED, QVI_SAMPLE_UINT8, nullptr) {}

QVISample::QVISample(const QVISample &other) = default;

QVISample::~QVISample() = default;

QVISample &QVISample::operator=(const QVISample &other) {
  std::memcpy(m_value, other.m_value, kValueCapacity);
  m_dataType = other.m_dataType;
  m_color = other.m_color;
  m_numBytes = other.m_numBytes;
  m_bitsPerSample = other.m_bitsPerSample;
  return *this;
}

bool QVISample::operator==(const QVISample &other) const {
  return m_color == other.m_color && m_dataType == other.m_dataType &&
         m_bitsPerSample == other.m_bitsPerSample && m_numBytes == other.m_numBytes &&
         std::memcmp(m_value, other.m_value, valueBytes()) == 0;
}

QVStatusCode QVISample::checkCompatibility(const QVISample &other) const {
  if (m_dataType != other.m_dataType) return QV_STATUS_DATATYPE_MISMATCH;
  if (m_color != other.m_color) return QV_STATUS_COLORSPACE_MISMATCH;
  return QV_STATUS_SUCCESS;
}

void QVISample::setValueBytes(const void *bytes) { std::memcpy(m_value, bytes, valueBytes()); }

void QVISample::setValueToMin() {
  dispatchSampleType(m_dataType, [this](auto zero) { store(std::numeric_limits<decltype(zero)>::min()); });
}

void QVISample::setValueToMax() {
  dispatchSampleType(m_dataType, [this](auto zero) { store(std::numeric_limits<decltype(zero)>::max()); });
}

bool QVISample::isMinValue() const {
  bool result = false;
  dispatchSampleType(m_dataType, [this, &result](auto zero) {
    using T = decltype(zero);
    result = load<T>() == std::numeric_limits<T>::min();
  });
  return result;
}

bool QVISample::isMaxValue() const {
  bool result = false;
  dispatchSampleType(m_dataType, [this, &result](auto zero) {
    using T = decltype(zero);
    result = load<T>() == std::numeric_limits<T>::max();
  });
  return result;
}

void QVISample::updateMin(const QVISample &other) {
  dispatchSampleType(m_dataType, [this, &other](auto zero) {
    using T = decltype(zero);
    // A NaN fails every comparison, so it never replaces a value nor is replaced.
    if (other.load<T>() < load<T>()) std::memcpy(m_value, other.m_value, kValueCapacity);
  });
}

void QVISample::updateMax(const QVISample &other) {
  dispatchSampleType(m_dataType, [this, &other](auto zero) {
    using T = decltype(zero);
    if (other.load<T>() > load<T>()) std::memcpy(m_value, other.m_value, kValueCapacity);
  });
}

}  // namespace Quovane

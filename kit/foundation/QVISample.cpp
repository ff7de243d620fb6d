/*
 * Keeps a band's value as raw bytes and interprets them by data type only for limits and ordering.
 * For these, dispatchSampleType is given a generic lambda that takes its type from the argument,
 * ignores the argument's value and goes through load and store. Copying and equality work on the
 * bytes directly.
 */
#include "QVISample.h"

#include <limits>

#include "QVISampleDispatch.h"

namespace Quovane {

// bitsPerSample_ is computed from numBytes_, so numBytes_ must stay declared before it; 2 bytes
// give 16 bits. The value starts as zeros, which is what a null value leaves.
QVISample::QVISample(QVIColor color, QVISampleType dataType, const void *value)
    : value_{},
      dataType_(dataType),
      color_(color),
      numBytes_(sampleTypeNumBytes(dataType)),
      bitsPerSample_(8 * numBytes_) {
  if (value) setValueBytes(value);
}

QVISample::QVISample() : QVISample(QVI_COLOR_UNSPECIFIED, QVI_SAMPLE_UINT8, nullptr) {}

QVISample::QVISample(const QVISample &other) = default;

QVISample::~QVISample() = default;

QVISample &QVISample::operator=(const QVISample &other) {
  // The full capacity is copied, since the typed accessors can reach bytes beyond the data type's
  // size.
  std::memcpy(value_, other.value_, kValueCapacity);
  dataType_ = other.dataType_;
  color_ = other.color_;
  numBytes_ = other.numBytes_;
  bitsPerSample_ = other.bitsPerSample_;
  return *this;
}

// Only the bytes in use are compared, so leftovers behind them do not matter. For floating-point
// types this means 0.0 and -0.0 differ, while identical NaN patterns are equal.
bool QVISample::operator==(const QVISample &other) const {
  return color_ == other.color_ && dataType_ == other.dataType_ && bitsPerSample_ == other.bitsPerSample_ &&
         numBytes_ == other.numBytes_ && std::memcmp(value_, other.value_, valueBytes()) == 0;
}

// Value and bits per sample are left out, so samples that pass may still be unequal.
QVStatusCode QVISample::checkCompatibility(const QVISample &other) const {
  if (dataType_ != other.dataType_) return QV_STATUS_DATATYPE_MISMATCH;
  if (color_ != other.color_) return QV_STATUS_COLORSPACE_MISMATCH;
  return QV_STATUS_SUCCESS;
}

void QVISample::setValueBytes(const void *bytes) { std::memcpy(value_, bytes, valueBytes()); }

void QVISample::setValueToMin() {
  dispatchSampleType(dataType_, [this](auto zero) { store(std::numeric_limits<decltype(zero)>::min()); });
}

void QVISample::setValueToMax() {
  dispatchSampleType(dataType_, [this](auto zero) { store(std::numeric_limits<decltype(zero)>::max()); });
}

bool QVISample::isMinValue() const {
  // Stays false if the lambda is not run for the data type.
  bool result = false;
  dispatchSampleType(dataType_, [this, &result](auto zero) {
    using T = decltype(zero);
    result = load<T>() == std::numeric_limits<T>::min();
  });
  return result;
}

bool QVISample::isMaxValue() const {
  bool result = false;
  dispatchSampleType(dataType_, [this, &result](auto zero) {
    using T = decltype(zero);
    result = load<T>() == std::numeric_limits<T>::max();
  });
  return result;
}

// The other value's bytes are read as this sample's type without conversion, so both should share
// it. Only the value is taken over; type, colour and bits stay.
void QVISample::updateMin(const QVISample &other) {
  dispatchSampleType(dataType_, [this, &other](auto zero) {
    using T = decltype(zero);
    // A NaN fails every comparison, so it never replaces a value nor is replaced.
    if (other.load<T>() < load<T>()) std::memcpy(value_, other.value_, kValueCapacity);
  });
}

void QVISample::updateMax(const QVISample &other) {
  dispatchSampleType(dataType_, [this, &other](auto zero) {
    using T = decltype(zero);
    if (other.load<T>() > load<T>()) std::memcpy(value_, other.value_, kValueCapacity);
  });
}

}  // namespace Quovane

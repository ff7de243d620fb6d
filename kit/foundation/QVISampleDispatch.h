// Calls a generic function with a value of the native type of a numeric sample type, so that
// per-type code is written once.
#pragma once

#include <cstdint>

#include "QVISampleType.h"

namespace Quovane {

// Calls f(T{}) for the ten numeric sample types and returns true; false for any other type.
template <typename F>
bool dispatchSampleType(QVISampleType type, F &&f) {
  switch (type) {
    case QVI_SAMPLE_UINT8:
      f(uint8_t{});
      return true;
    case QVI_SAMPLE_SINT8:
      f(int8_t{});
      return true;
    case QVI_SAMPLE_UINT16:
      f(uint16_t{});
      return true;
    case QVI_SAMPLE_SINT16:
      f(int16_t{});
      return true;
    case QVI_SAMPLE_UINT32:
      f(uint32_t{});
      return true;
    case QVI_SAMPLE_SINT32:
      f(int32_t{});
      return true;
    case QVI_SAMPLE_FLOAT32:
      f(float{});
      return true;
    case QVI_SAMPLE_FLOAT64:
      f(double{});
      return true;
    case QVI_SAMPLE_UINT64:
      f(uint64_t{});
      return true;
    case QVI_SAMPLE_SINT64:
      f(int64_t{});
      return true;
    default:
      return false;
  }
}

}  // namespace Quovane

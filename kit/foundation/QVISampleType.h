// The data type of one pixel sample, with its byte size, signedness and integer-ness.
#pragma once

#include <cstdint>

namespace Quovane {

enum QVISampleType : int32_t {
  QVI_SAMPLE_INVALID = 0,
  QVI_SAMPLE_UINT8 = 1,
  QVI_SAMPLE_SINT8 = 2,
  QVI_SAMPLE_UINT16 = 3,
  QVI_SAMPLE_SINT16 = 4,
  QVI_SAMPLE_UINT32 = 5,
  QVI_SAMPLE_SINT32 = 6,
  QVI_SAMPLE_FLOAT32 = 7,
  QVI_SAMPLE_FLOAT64 = 8,
  QVI_SAMPLE_UINT64 = 9,
  QVI_SAMPLE_SINT64 = 10,
  QVI_SAMPLE_OTHER64 = 11,
  QVI_SAMPLE_OTHER128 = 12
};

uint32_t sampleTypeNumBytes(QVISampleType type);
bool sampleTypeIsSigned(QVISampleType type);
bool sampleTypeIsInteger(QVISampleType type);
bool sampleTypesNeither8Bit(QVISampleType a, QVISampleType b);

}  // namespace Quovane

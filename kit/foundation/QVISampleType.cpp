/*
 * Answers size, signedness and integer questions about a sample type from one table written as a
 * switch, so the three answers for a type stay side by side. Each query builds the whole row and
 * returns one member of it.
 */
#include "QVISampleType.h"

namespace Quovane {

namespace {

struct SampleTypeTraits {
  uint32_t bytes;
  bool isSigned;
  bool isInteger;
};

SampleTypeTraits traitsOf(QVISampleType type) {
  switch (type) {
    case QVI_SAMPLE_UINT8:
      return {1, false, true};
    case QVI_SAMPLE_SINT8:
      return {1, true, true};
    case QVI_SAMPLE_UINT16:
      return {2, false, true};
    case QVI_SAMPLE_SINT16:
      return {2, true, true};
    case QVI_SAMPLE_UINT32:
      return {4, false, true};
    case QVI_SAMPLE_SINT32:
      return {4, true, true};
    case QVI_SAMPLE_FLOAT32:
      return {4, true, false};
    case QVI_SAMPLE_FLOAT64:
      return {8, true, false};
    case QVI_SAMPLE_UINT64:
      return {8, false, true};
    case QVI_SAMPLE_SINT64:
      return {8, true, true};
    // Sized and flagged like a non-integer signed type, although dispatchSampleType calls nothing
    // for it and returns false.
    case QVI_SAMPLE_OTHER64:
      return {8, true, false};
    case QVI_SAMPLE_OTHER128:
      return {16, true, false};
    default:
      // A size of 0 marks an invalid or unlisted type, so test for it before dividing by the size.
      return {0, false, false};
  }
}

}  // namespace

uint32_t sampleTypeNumBytes(QVISampleType type) { return traitsOf(type).bytes; }

bool sampleTypeIsSigned(QVISampleType type) { return traitsOf(type).isSigned; }

bool sampleTypeIsInteger(QVISampleType type) { return traitsOf(type).isInteger; }

bool sampleTypesNeither8Bit(QVISampleType a, QVISampleType b) {
  auto is8Bit = [](QVISampleType t) { return t == QVI_SAMPLE_UINT8 || t == QVI_SAMPLE_SINT8; };
  return !is8Bit(a) && !is8Bit(b);
}

}  // namespace Quovane

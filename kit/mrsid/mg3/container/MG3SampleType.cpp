/*
 * Translates sample-type and colour-space codes through two constant tables. row() finds the entry
 * of a sample code, or null outside 1 to 14, and the getters built on it turn null into 0, false
 * or the invalid type. The reverse lookups walk a table and answer 0 when nothing matches. Band
 * counts come from a separate switch, which covers codes that the colour table lacks.
 */
#include "mg3/container/MG3SampleType.h"

namespace Quovane {

namespace {

// The precision in bits can be smaller than the storage width: code 6 has 7 and 8. Signed rows
// have one bit less than their storage, so the non-zero precisions are all distinct and identify
// one code each.
struct SampleTypeRow {
  uint8_t bits;
  uint8_t storageBits;
  bool isSigned;
  QVISampleType qvi;
};

// Indexed by code - 1.
const SampleTypeRow kSampleTypes[14] = {
    {0, 8, false, QVI_SAMPLE_INVALID},   {0, 16, false, QVI_SAMPLE_INVALID},  {0, 24, false, QVI_SAMPLE_INVALID},
    {0, 32, false, QVI_SAMPLE_INVALID},  {8, 8, false, QVI_SAMPLE_UINT8},     {7, 8, true, QVI_SAMPLE_SINT8},
    {16, 16, false, QVI_SAMPLE_UINT16},  {15, 16, true, QVI_SAMPLE_SINT16},   {32, 32, false, QVI_SAMPLE_UINT32},
    {31, 32, true, QVI_SAMPLE_SINT32},   {64, 64, false, QVI_SAMPLE_INVALID}, {63, 64, true, QVI_SAMPLE_INVALID},
    {24, 32, false, QVI_SAMPLE_INVALID}, {48, 64, false, QVI_SAMPLE_INVALID},
};
const int32_t kSampleTypeCount = 14;

const SampleTypeRow *row(int32_t code) {
  return code >= 1 && code <= kSampleTypeCount ? &kSampleTypes[code - 1] : nullptr;
}

struct ColorSpaceRow {
  int32_t code;
  QVIColorSpace qvi;
};
const ColorSpaceRow kColorSpaces[] = {
    {1, QVI_COLORSPACE_GRAYSCALE},
    {5, QVI_COLORSPACE_MULTIBAND},
    {10, QVI_COLORSPACE_RGB},
    {11, QVI_COLORSPACE_CMYK},
};

}  // namespace

int32_t mg3SampleTypeFromBits(uint8_t bits) {
  // Codes 1 to 4 have a precision of 0, so without the test a zero byte would match code 1.
  for (int32_t code = 1; code <= kSampleTypeCount; ++code)
    if (bits != 0 && kSampleTypes[code - 1].bits == bits) return code;
  return 0;
}

uint8_t mg3SampleTypeBits(int32_t code) { return row(code) ? row(code)->bits : 0; }
uint8_t mg3SampleTypeStorageBits(int32_t code) { return row(code) ? row(code)->storageBits : 0; }
bool mg3SampleTypeIsSigned(int32_t code) { return row(code) && row(code)->isSigned; }
// Rounds up to whole bytes: 24 bits give 31 / 8 = 3, and an unknown code gives 7 / 8 = 0.
uint32_t mg3SampleTypeBytes(int32_t code) { return (mg3SampleTypeStorageBits(code) + 7u) / 8u; }
QVISampleType mg3SampleTypeToQVI(int32_t code) { return row(code) ? row(code)->qvi : QVI_SAMPLE_INVALID; }

int32_t mg3SampleTypeFromQVI(QVISampleType type) {
  // Several rows hold the invalid type, which must not be taken for the first of them.
  for (int32_t code = 1; code <= kSampleTypeCount; ++code)
    if (type != QVI_SAMPLE_INVALID && kSampleTypes[code - 1].qvi == type) return code;
  return 0;
}

QVIColorSpace mg3ColorSpaceToQVI(int32_t code) {
  for (const ColorSpaceRow &r : kColorSpaces)
    if (r.code == code) return r.qvi;
  return QVI_COLORSPACE_INVALID;
}

int32_t mg3ColorSpaceFromQVI(QVIColorSpace space) {
  for (const ColorSpaceRow &r : kColorSpaces)
    if (r.qvi == space) return r.code;
  return 0;
}

// A result of 0 means that the code alone gives no band count, as for the multiband code 5.
uint8_t mg3ColorSpaceNumBands(int32_t code) {
  switch (code) {
    case 1:
      return 1;
    case 8:
    case 10:
      return 3;
    case 4:
    case 9:
    case 11:
    case 12:
      return 4;
    default:
      return 0;
  }
}

}  // namespace Quovane

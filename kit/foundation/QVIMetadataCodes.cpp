/*
 * Translates between enum values and the numbers they are stored as. Each kind of code has one
 * table, searched by code in one direction and by value in the other, so a new row serves both.
 * Sample types and metadata types are paired by number in a switch instead.
 */
#include "QVIMetadataCodes.h"

namespace Quovane {

namespace {

template <typename Value>
struct CodeRow {
  uint32_t code;
  Value value;
};

// The codes have gaps, so they are searched for and not used as an index. Each code and each value
// appears once, which makes the two lookups exact inverses.
const CodeRow<QVIColorSpace> kSchemeCodes[] = {
    {0, QVI_COLORSPACE_RGB},
    {2, QVI_COLORSPACE_CMYK},
    {3, QVI_COLORSPACE_GRAYSCALE},
    {10, QVI_COLORSPACE_MULTIBAND},
    {11, QVI_COLORSPACE_GRAYSCALE_ALPHA},
    {12, QVI_COLORSPACE_GRAYSCALE_ALPHA2},
    {13, QVI_COLORSPACE_RGB_ALPHA},
    {14, QVI_COLORSPACE_RGB_ALPHA2},
    {15, QVI_COLORSPACE_CMYK_ALPHA},
    {16, QVI_COLORSPACE_CMYK_ALPHA2},
};

const CodeRow<QVISampleType> kDataTypeCodes[] = {
    {0, QVI_SAMPLE_UINT8},   {1, QVI_SAMPLE_FLOAT32},  {2, QVI_SAMPLE_UINT16},  {10, QVI_SAMPLE_SINT8},
    {11, QVI_SAMPLE_SINT16}, {12, QVI_SAMPLE_SINT32},  {13, QVI_SAMPLE_SINT64}, {14, QVI_SAMPLE_UINT32},
    {15, QVI_SAMPLE_UINT64}, {16, QVI_SAMPLE_FLOAT64},
};

template <typename Value, size_t N>
bool valueOf(const CodeRow<Value> (&table)[N], uint32_t code, Value &value) {
  // The table size is deduced from the argument, so added rows are searched without further
  // change.
  for (const CodeRow<Value> &row : table)
    if (row.code == code) {
      value = row.value;
      return true;
    }
  return false;
}

template <typename Value, size_t N>
bool codeOf(const CodeRow<Value> (&table)[N], Value value, uint32_t &code) {
  for (const CodeRow<Value> &row : table)
    if (row.value == value) {
      code = row.code;
      return true;
    }
  return false;
}

// The pairing is its own inverse: 1-6 stay, 7 and 8 trade places with 9 and 10.
int32_t pairedTypeNumber(int32_t number) {
  switch (number) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      return number;
    // For example 7 becomes 9, and 9 becomes 7 again, so one function serves both directions.
    case 7:
      return 9;
    case 8:
      return 10;
    case 9:
      return 7;
    case 10:
      return 8;
    default:
      return 0;
  }
}

}  // namespace

bool colorSpaceFromSchemeCode(uint32_t code, QVIColorSpace &space) { return valueOf(kSchemeCodes, code, space); }

bool schemeCodeFromColorSpace(QVIColorSpace space, uint32_t &code) { return codeOf(kSchemeCodes, space, code); }

bool sampleTypeFromDataTypeCode(uint32_t code, QVISampleType &type) { return valueOf(kDataTypeCodes, code, type); }

bool dataTypeCodeFromSampleType(QVISampleType type, uint32_t &code) { return codeOf(kDataTypeCodes, type, code); }

QVIMetadataType sampleToMetadataType(QVISampleType type) {
  // Works on the numeric values of both enums; renumbering either would change the pairing with no
  // compile error.
  return static_cast<QVIMetadataType>(pairedTypeNumber(type));
}

QVISampleType metadataToSampleType(QVIMetadataType type) { return static_cast<QVISampleType>(pairedTypeNumber(type)); }

}  // namespace Quovane

// The MG3 sample-type codes (1 to 14) and colour-space codes of the Header packet, and their
// conversions to the precision byte stored in the file and to the kit's sample types and colour spaces.
#pragma once

#include <cstdint>

#include "QVIColorSpace.h"
#include "QVISampleType.h"

namespace Quovane {

// The codes of the sample types that the decoder delivers and that a properties record's pixels hold.
enum MG3SampleTypeCode : int32_t {
  MG3_SAMPLE_UINT8 = 5,
  MG3_SAMPLE_SINT8 = 6,
  MG3_SAMPLE_UINT16 = 7,
  MG3_SAMPLE_SINT16 = 8,
};

// The code for a precision byte of the file (8 unsigned 8-bit, 7 signed 8-bit, ...); 0 for none.
int32_t mg3SampleTypeFromBits(uint8_t bits);
// The precision byte of a code; 0 for the codes that the file cannot store.
uint8_t mg3SampleTypeBits(int32_t code);
uint8_t mg3SampleTypeStorageBits(int32_t code);
bool mg3SampleTypeIsSigned(int32_t code);
uint32_t mg3SampleTypeBytes(int32_t code);
QVISampleType mg3SampleTypeToQVI(int32_t code);
int32_t mg3SampleTypeFromQVI(QVISampleType type);

QVIColorSpace mg3ColorSpaceToQVI(int32_t code);
int32_t mg3ColorSpaceFromQVI(QVIColorSpace space);
uint8_t mg3ColorSpaceNumBands(int32_t code);

}  // namespace Quovane

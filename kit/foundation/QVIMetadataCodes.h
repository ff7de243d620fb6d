// The codes under which the image description is stored: IMAGE::COLOR_SCHEME for colour spaces,
// IMAGE::DATA_TYPE for sample types, and the pairing of sample types with metadata types.
#pragma once

#include <cstdint>

#include "QVIColorSpace.h"
#include "QVIMetadataType.h"
#include "QVISampleType.h"

namespace Quovane {

// Each lookup answers false (and leaves the output) for a value that has no code.
bool colorSpaceFromSchemeCode(uint32_t code, QVIColorSpace &space);
bool schemeCodeFromColorSpace(QVIColorSpace space, uint32_t &code);
bool sampleTypeFromDataTypeCode(uint32_t code, QVISampleType &type);
bool dataTypeCodeFromSampleType(QVISampleType type, uint32_t &code);

// 0 for a type without a partner.
QVIMetadataType sampleToMetadataType(QVISampleType type);
QVISampleType metadataToSampleType(QVIMetadataType type);

}  // namespace Quovane

// The last step of a decode: the pipe's signed 32-bit values clamped to the image's range and narrowed
// to the output samples of one band row (the MG3 sample types MG3_SAMPLE_UINT8 to MG3_SAMPLE_SINT16).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quovane {

// The image's [minimum, maximum] within the natural range of the output type, so that no clamped
// value can wrap when narrowed; false for any other type.
bool mg3OutputRange(int32_t outputType, int32_t minimum, int32_t maximum, int32_t &low, int32_t &high);
// Bytes per output sample.
uint32_t mg3OutputBytes(int32_t outputType);
// Writes n samples of the output type at dst from src, each clamped to [low, high].
void mg3WriteSamples(int32_t outputType, const int32_t *src, void *dst, size_t n, int32_t low, int32_t high);

}  // namespace Quovane

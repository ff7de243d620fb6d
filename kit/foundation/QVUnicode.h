// Strict conversions between UTF-8 and UTF-16 in the manner of the Unicode reference converters: each
// stops at the first ill-formed sequence or when the output is full, leaving both cursors there.
#pragma once

#include <cstdint>

namespace Quovane {

enum QVConversionResult {
  QV_CONVERSION_OK = 0,
  QV_CONVERSION_SOURCE_EXHAUSTED = 1,  // a sequence is cut off by the end of the input
  QV_CONVERSION_TARGET_EXHAUSTED = 2,  // no room for the next character
  QV_CONVERSION_SOURCE_ILLEGAL = 3,    // an ill-formed sequence
};

// The legality test for the one UTF-8 sequence at source (its length read from its lead byte).
bool isLegalUtf8Sequence(const uint8_t *source, const uint8_t *sourceEnd);
// True when every sequence of the terminated text is legal.
bool isWellFormedUtf8(const char *text);

QVConversionResult convertUtf8ToUtf16(const uint8_t **sourceStart, const uint8_t *sourceEnd, char16_t **targetStart,
                                      char16_t *targetEnd);
QVConversionResult convertUtf16ToUtf8(const char16_t **sourceStart, const char16_t *sourceEnd, uint8_t **targetStart,
                                      uint8_t *targetEnd);

}  // namespace Quovane

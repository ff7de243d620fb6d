// Conversions between UTF-8, UTF-16 and UTF-32 in the manner of the Unicode reference converters, in a
// strict and a lenient mode, and the legality test for UTF-8 sequences.
#pragma once

#include <cstdint>

namespace Quovane {

enum QVConversionResult {
  QV_CONVERSION_OK = 0,
  QV_CONVERSION_SOURCE_EXHAUSTED = 1,  // a sequence is cut off by the end of the input
  QV_CONVERSION_TARGET_EXHAUSTED = 2,  // no room for the next character
  QV_CONVERSION_SOURCE_ILLEGAL = 3,    // an ill-formed sequence
};

enum QVConversionMode {
  // Every unpaired surrogate and every value above U+10FFFF stops the conversion.
  QV_CONVERSION_STRICT = 0,
  // Unpaired surrogates are converted as the values they hold; values above U+10FFFF become U+FFFD.
  QV_CONVERSION_LENIENT = 1,
};

// The legality test for the one UTF-8 sequence at source (its length read from its lead byte); an empty
// range holds no legal sequence.
bool isLegalUtf8Sequence(const uint8_t *source, const uint8_t *sourceEnd);
// True when every sequence of the terminated text is legal.
bool isWellFormedUtf8(const char *text);

// Each converts the units from *sourceStart to sourceEnd into the room from *targetStart to targetEnd,
// character by character, and leaves both cursors just after the last character it converted whole:
// - QV_CONVERSION_SOURCE_EXHAUSTED: a UTF-8 sequence or a UTF-16 high surrogate is cut off by the end
//   of the source (also a cut sequence that would be ill-formed); the source cursor stands on its start.
// - QV_CONVERSION_TARGET_EXHAUSTED: the next character does not fit whole (none of its units is
//   written); the source cursor stands on that character.
// - QV_CONVERSION_SOURCE_ILLEGAL: the conversion stops on the first ill-formed unit or sequence, with
//   the source cursor on it. A UTF-8 sequence that fails the legality test (overlong, an encoded
//   surrogate, above U+10FFFF, a bad trail byte, a lead byte 80 to C1 or F5 to FF) is ill-formed in
//   both modes, and so is, in strict mode, an unpaired (or reversed) UTF-16 surrogate and a UTF-32
//   value that is a surrogate or above U+10FFFF.
// In lenient mode an unpaired surrogate goes into UTF-8 as its three bytes, into UTF-32 as its value
// and into UTF-16 as U+FFFD. A UTF-32 value above U+10FFFF becomes U+FFFD and the conversion goes on;
// the result is then QV_CONVERSION_SOURCE_ILLEGAL unless the conversion stops for a reason of its own,
// whose result and cursors stand.
QVConversionResult convertUtf8ToUtf16(const uint8_t **sourceStart, const uint8_t *sourceEnd, char16_t **targetStart,
                                      char16_t *targetEnd, QVConversionMode mode);
QVConversionResult convertUtf16ToUtf8(const char16_t **sourceStart, const char16_t *sourceEnd, uint8_t **targetStart,
                                      uint8_t *targetEnd, QVConversionMode mode);
QVConversionResult convertUtf8ToUtf32(const uint8_t **sourceStart, const uint8_t *sourceEnd, char32_t **targetStart,
                                      char32_t *targetEnd, QVConversionMode mode);
QVConversionResult convertUtf32ToUtf8(const char32_t **sourceStart, const char32_t *sourceEnd, uint8_t **targetStart,
                                      uint8_t *targetEnd, QVConversionMode mode);
QVConversionResult convertUtf16ToUtf32(const char16_t **sourceStart, const char16_t *sourceEnd, char32_t **targetStart,
                                       char32_t *targetEnd, QVConversionMode mode);
QVConversionResult convertUtf32ToUtf16(const char32_t **sourceStart, const char32_t *sourceEnd, char16_t **targetStart,
                                       char16_t *targetEnd, QVConversionMode mode);

}  // namespace Quovane

#include "QVUnicode.h"

namespace Quovane {

namespace {

const char32_t maxBmp = 0xFFFF;
const char32_t maxUnicode = 0x10FFFF;
const char32_t highSurrogateStart = 0xD800;
const char32_t highSurrogateEnd = 0xDBFF;
const char32_t lowSurrogateStart = 0xDC00;
const char32_t lowSurrogateEnd = 0xDFFF;
const int halfShift = 10;
const char32_t halfBase = 0x10000;
const char32_t halfMask = 0x3FF;

// Trailing bytes announced by each lead byte; 4 and 5 belong to the old 5- and 6-byte forms.
int trailingBytes(uint8_t lead) {
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

// What the accumulated bytes of a sequence of n + 1 bytes carry beyond its code point.
const char32_t sequenceOffsets[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                     0x03C82080UL, 0xFA082080UL, 0x82082080UL};
const uint8_t leadMarks[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

// A sequence of length bytes is legal when each trail byte is 80..BF, the second byte keeps the code
// point out of overlong forms, surrogates and the range above U+10FFFF, and the lead is C2..F4.
bool isLegalUtf8(const uint8_t *source, int length) {
  const uint8_t *end = source + length;
  uint8_t byte;
  switch (length) {
    default:
      return false;
    case 4:
      if ((byte = *--end) < 0x80 || byte > 0xBF) return false;
      // fall through
    case 3:
      if ((byte = *--end) < 0x80 || byte > 0xBF) return false;
      // fall through
    case 2:
      if ((byte = *--end) > 0xBF) return false;
      switch (*source) {
        case 0xE0:
          if (byte < 0xA0) return false;
          break;
        case 0xED:
          if (byte > 0x9F) return false;
          break;
        case 0xF0:
          if (byte < 0x90) return false;
          break;
        case 0xF4:
          if (byte > 0x8F) return false;
          break;
        default:
          if (byte < 0x80) return false;
      }
      // fall through
    case 1:
      if (*source >= 0x80 && *source < 0xC2) return false;
  }
  return *source <= 0xF4;
}

}  // namespace

bool isLegalUtf8Sequence(const uint8_t *source, const uint8_t *sourceEnd) {
  const int length = trailingBytes(*source) + 1;
  return length <= sourceEnd - source && isLegalUtf8(source, length);
}

bool isWellFormedUtf8(const char *text) {
  const uint8_t *source = reinterpret_cast<const uint8_t *>(text);
  const uint8_t *end = source;
  while (*end != 0) ++end;
  while (source < end) {
    if (!isLegalUtf8Sequence(source, end)) return false;
    source += trailingBytes(*source) + 1;
  }
  return true;
}

QVConversionResult convertUtf8ToUtf16(const uint8_t **sourceStart, const uint8_t *sourceEnd, char16_t **targetStart,
                                      char16_t *targetEnd) {
  QVConversionResult result = QV_CONVERSION_OK;
  const uint8_t *source = *sourceStart;
  char16_t *target = *targetStart;
  while (source < sourceEnd) {
    const int extra = trailingBytes(*source);
    if (extra >= sourceEnd - source) {
      result = QV_CONVERSION_SOURCE_EXHAUSTED;
      break;
    }
    if (!isLegalUtf8(source, extra + 1)) {
      result = QV_CONVERSION_SOURCE_ILLEGAL;
      break;
    }
    char32_t c = 0;
    for (int i = 0; i <= extra; ++i) {
      c += *source++;
      if (i < extra) c <<= 6;
    }
    c -= sequenceOffsets[extra];
    const int units = c > maxBmp ? 2 : 1;
    if (targetEnd - target < units) {
      source -= extra + 1;
      result = QV_CONVERSION_TARGET_EXHAUSTED;
      break;
    }
    if (c > maxUnicode || (c >= highSurrogateStart && c <= lowSurrogateEnd)) {
      source -= extra + 1;
      result = QV_CONVERSION_SOURCE_ILLEGAL;
      break;
    }
    if (units == 1) {
      *target++ = static_cast<char16_t>(c);
    } else {
      c -= halfBase;
      *target++ = static_cast<char16_t>((c >> halfShift) + highSurrogateStart);
      *target++ = static_cast<char16_t>((c & halfMask) + lowSurrogateStart);
    }
  }
  *sourceStart = source;
  *targetStart = target;
  return result;
}

QVConversionResult convertUtf16ToUtf8(const char16_t **sourceStart, const char16_t *sourceEnd, uint8_t **targetStart,
                                      uint8_t *targetEnd) {
  QVConversionResult result = QV_CONVERSION_OK;
  const char16_t *source = *sourceStart;
  uint8_t *target = *targetStart;
  while (source < sourceEnd) {
    const char16_t *characterStart = source;
    char32_t c = *source++;
    if (c >= highSurrogateStart && c <= highSurrogateEnd) {
      if (source >= sourceEnd) {
        source = characterStart;
        result = QV_CONVERSION_SOURCE_EXHAUSTED;
        break;
      }
      const char32_t low = *source;
      if (low < lowSurrogateStart || low > lowSurrogateEnd) {
        source = characterStart;
        result = QV_CONVERSION_SOURCE_ILLEGAL;
        break;
      }
      c = ((c - highSurrogateStart) << halfShift) + (low - lowSurrogateStart) + halfBase;
      ++source;
    } else if (c >= lowSurrogateStart && c <= lowSurrogateEnd) {
      source = characterStart;
      result = QV_CONVERSION_SOURCE_ILLEGAL;
      break;
    }
    const int bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (targetEnd - target < bytes) {
      source = characterStart;
      result = QV_CONVERSION_TARGET_EXHAUSTED;
      break;
    }
    target += bytes;
    for (int i = 1; i < bytes; ++i) {
      *--target = static_cast<uint8_t>((c | 0x80) & 0xBF);
      c >>= 6;
    }
    *--target = static_cast<uint8_t>(c | leadMarks[bytes]);
    target += bytes;
  }
  *sourceStart = source;
  *targetStart = target;
  return result;
}

}  // namespace Quovane

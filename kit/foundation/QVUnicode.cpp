/*
 * Converts between UTF-8, UTF-16 and UTF-32 through one template loop. Utf8, Utf16 and Utf32 each
 * supply a read that turns units into one code point and a write that turns a code point into
 * units; convert pairs one reader with one writer, and the public conversions are its
 * instantiations. The caller's cursors are copied on entry and written back once at the end, so
 * they stand on a character boundary whatever stopped the loop. The UTF-8 legality test serves
 * both the UTF-8 reader and the public checks.
 */
#include "QVUnicode.h"

namespace Quovane {

namespace {

const char32_t maxBmp = 0xFFFF;
const char32_t maxUnicode = 0x10FFFF;
const char32_t replacementCharacter = 0xFFFD;
const char32_t highSurrogateStart = 0xD800;
const char32_t highSurrogateEnd = 0xDBFF;
const char32_t lowSurrogateStart = 0xDC00;
const char32_t lowSurrogateEnd = 0xDFFF;
// Each half of a surrogate pair carries 10 bits; the 20 bits together count from halfBase, the
// first code point that needs a pair.
const int halfShift = 10;
const char32_t halfBase = 0x10000;
const char32_t halfMask = 0x3FF;

bool isHighSurrogate(char32_t c) { return c >= highSurrogateStart && c <= highSurrogateEnd; }
bool isLowSurrogate(char32_t c) { return c >= lowSurrogateStart && c <= lowSurrogateEnd; }

// Trailing bytes announced by each lead byte; 4 and 5 belong to the old 5- and 6-byte forms.
int trailingBytes(uint8_t lead) {
  // A stray trail byte (80 to BF) also counts as a sequence of one byte, which isLegalUtf8 then
  // refuses.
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
// Indexed by the sequence's length in bytes, so entry 0 is unused and a single byte gets no mark.
const uint8_t leadMarks[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

bool isTrailByte(uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

// A sequence of length bytes is legal when every trail byte is 80..BF, the second byte also keeps the
// code point out of overlong forms, surrogates and the range above U+10FFFF, and the lead is C2..F4.
bool isLegalUtf8(const uint8_t *source, int length) {
  const uint8_t *end = source + length;
  uint8_t byte;
  switch (length) {
    // Lengths 5 and 6 end here, so the old long forms are refused whatever their bytes.
    default:
      return false;
    // The cases run from the last byte back to the lead, each length joining at its own last byte.
    case 4:
      if (!isTrailByte(*--end)) return false;
      // fall through
    case 3:
      if (!isTrailByte(*--end)) return false;
      // fall through
    case 2:
      if (!isTrailByte(byte = *--end)) return false;
      // What the second-byte limits keep out: E0 9F BF would be U+07FF, which fits in two bytes;
      // ED A0 80 would be U+D800; F0 8F BF BF would be U+FFFF, which fits in three; F4 90 80 80
      // would be U+110000.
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
      }
      // fall through
    case 1:
      // 80 to BF are trail bytes, and C0 and C1 could only start two-byte forms of ASCII.
      if (*source >= 0x80 && *source < 0xC2) return false;
  }
  return *source <= 0xF4;
}

// What reading the next character of a source gave.
enum class Read {
  kCharacter,
  kReplaced,  // an out-of-range value read as U+FFFD
  kCut,
  kIllegal,
};

// Each form reads one character (advancing its cursor only past what it read) and writes one
// (advancing its cursor only when the character fits whole).
struct Utf8 {
  using Unit = uint8_t;

  // The legality test keeps encoded surrogates and values above U+10FFFF out in both modes.
  static Read read(const Unit *&source, const Unit *end, QVConversionMode, char32_t &c) {
    const int extra = trailingBytes(*source);
    // This test must come first, since isLegalUtf8 reads extra + 1 bytes. For E2 82 at the end of
    // the source, extra is 2 and 2 bytes remain, so the sequence is cut.
    if (extra >= end - source) return Read::kCut;
    if (!isLegalUtf8(source, extra + 1)) return Read::kIllegal;
    c = 0;
    // Whole bytes are added, marker bits included, and the offset takes all the markers out at
    // once: C3 A9 gives 30C0 + A9 = 3169, and less 3080 that is E9.
    for (int i = 0; i <= extra; ++i) c = (c << 6) + *source++;
    c -= sequenceOffsets[extra];
    return Read::kCharacter;
  }

  static bool write(char32_t c, Unit *&target, const Unit *end) {
    const int bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (end - target < bytes) return false;
    // Filled from the last byte to the first, six bits at a time: U+20AC gives AC, then 82, and
    // the remaining 2 joins the mark E0 as E2.
    for (int i = bytes - 1; i > 0; --i) {
      target[i] = static_cast<Unit>((c | 0x80) & 0xBF);
      c >>= 6;
    }
    target[0] = static_cast<Unit>(c | leadMarks[bytes]);
    target += bytes;
    return true;
  }
};

struct Utf16 {
  using Unit = char16_t;

  static Read read(const Unit *&source, const Unit *end, QVConversionMode mode, char32_t &c) {
    c = source[0];
    if (isHighSurrogate(c)) {
      // A high surrogate at the very end counts as cut in both modes, because its pair may still
      // follow in the caller's next piece.
      if (end - source < 2) return Read::kCut;
      const char32_t low = source[1];
      if (isLowSurrogate(low)) {
        c = ((c - highSurrogateStart) << halfShift) + (low - lowSurrogateStart) + halfBase;
        source += 2;
        return Read::kCharacter;
      }
      if (mode == QV_CONVERSION_STRICT) return Read::kIllegal;
    } else if (isLowSurrogate(c) && mode == QV_CONVERSION_STRICT) {
      return Read::kIllegal;
    }
    // In lenient mode an unpaired surrogate also gets here with its own value in c. Only that one
    // unit is consumed, so the unit after it is read as a character of its own.
    ++source;
    return Read::kCharacter;
  }

  // A surrogate value (lenient input only) cannot stand alone in UTF-16.
  static bool write(char32_t c, Unit *&target, const Unit *end) {
    if (c <= maxBmp) {
      if (target == end) return false;
      *target++ = static_cast<Unit>(isHighSurrogate(c) || isLowSurrogate(c) ? replacementCharacter : c);
      return true;
    }
    // Checked for both units together, so half a pair is never written.
    if (end - target < 2) return false;
    // U+1F600 leaves F600, whose upper and lower ten bits are 3D and 200, giving D83D DE00.
    c -= halfBase;
    *target++ = static_cast<Unit>((c >> halfShift) + highSurrogateStart);
    *target++ = static_cast<Unit>((c & halfMask) + lowSurrogateStart);
    return true;
  }
};

struct Utf32 {
  using Unit = char32_t;

  // One unit is one character, so nothing can be cut and the end is not needed; convert calls read
  // only while a unit remains.
  static Read read(const Unit *&source, const Unit *, QVConversionMode mode, char32_t &c) {
    c = *source;
    if (c > maxUnicode) {
      if (mode == QV_CONVERSION_STRICT) return Read::kIllegal;
      c = replacementCharacter;
      ++source;
      // Differs from kCharacter so that convert can go on and still report the bad value.
      return Read::kReplaced;
    }
    if ((isHighSurrogate(c) || isLowSurrogate(c)) && mode == QV_CONVERSION_STRICT) return Read::kIllegal;
    ++source;
    return Read::kCharacter;
  }

  // No range test is needed, as neither the UTF-8 nor the UTF-16 reader yields a value above
  // U+10FFFF.
  static bool write(char32_t c, Unit *&target, const Unit *end) {
    if (target == end) return false;
    *target++ = c;
    return true;
  }
};

template <typename From, typename To>
QVConversionResult convert(const typename From::Unit **sourceStart, const typename From::Unit *sourceEnd,
                           typename To::Unit **targetStart, const typename To::Unit *targetEnd, QVConversionMode mode) {
  QVConversionResult result = QV_CONVERSION_OK;
  const typename From::Unit *source = *sourceStart;
  typename To::Unit *target = *targetStart;
  while (source < sourceEnd) {
    // read moves source before it is known whether the character fits, so its start is kept for
    // stepping back.
    const typename From::Unit *character = source;
    char32_t c = 0;
    const Read read = From::read(source, sourceEnd, mode, c);
    if (read == Read::kCut) {
      result = QV_CONVERSION_SOURCE_EXHAUSTED;
      break;
    }
    if (read == Read::kIllegal) {
      result = QV_CONVERSION_SOURCE_ILLEGAL;
      break;
    }
    if (!To::write(c, target, targetEnd)) {
      source = character;
      result = QV_CONVERSION_TARGET_EXHAUSTED;
      break;
    }
    // Only remembered: the loop goes on, and a later cut, illegal or unfitting character replaces
    // this result.
    if (read == Read::kReplaced) result = QV_CONVERSION_SOURCE_ILLEGAL;
  }
  *sourceStart = source;
  *targetStart = target;
  return result;
}

}  // namespace

bool isLegalUtf8Sequence(const uint8_t *source, const uint8_t *sourceEnd) {
  if (source >= sourceEnd) return false;
  const int length = trailingBytes(*source) + 1;
  // The length is compared first, so a sequence that runs past sourceEnd is refused without
  // reading beyond it.
  return length <= sourceEnd - source && isLegalUtf8(source, length);
}

// The end is found first, so a sequence cut off by the terminator fails on its length. An empty
// text is well formed; null is not allowed.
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

// The mode makes no difference for UTF-8 sources, as their reader ignores it. The target never
// needs more units than the source has bytes: four bytes give two units.
QVConversionResult convertUtf8ToUtf16(const uint8_t **sourceStart, const uint8_t *sourceEnd, char16_t **targetStart,
                                      char16_t *targetEnd, QVConversionMode mode) {
  return convert<Utf8, Utf16>(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

// Three bytes per source unit are enough room, since a pair gives four bytes for two units.
QVConversionResult convertUtf16ToUtf8(const char16_t **sourceStart, const char16_t *sourceEnd, uint8_t **targetStart,
                                      uint8_t *targetEnd, QVConversionMode mode) {
  return convert<Utf16, Utf8>(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

QVConversionResult convertUtf8ToUtf32(const uint8_t **sourceStart, const uint8_t *sourceEnd, char32_t **targetStart,
                                      char32_t *targetEnd, QVConversionMode mode) {
  return convert<Utf8, Utf32>(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

// A source unit may need up to four bytes.
QVConversionResult convertUtf32ToUtf8(const char32_t **sourceStart, const char32_t *sourceEnd, uint8_t **targetStart,
                                      uint8_t *targetEnd, QVConversionMode mode) {
  return convert<Utf32, Utf8>(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

QVConversionResult convertUtf16ToUtf32(const char16_t **sourceStart, const char16_t *sourceEnd, char32_t **targetStart,
                                       char32_t *targetEnd, QVConversionMode mode) {
  return convert<Utf16, Utf32>(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

// A source unit above U+FFFF needs two target units.
QVConversionResult convertUtf32ToUtf16(const char32_t **sourceStart, const char32_t *sourceEnd, char16_t **targetStart,
                                       char16_t *targetEnd, QVConversionMode mode) {
  return convert<Utf32, Utf16>(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

}  // namespace Quovane

/*
 * Converts between UTF-8 and UTF-16 by way of single code points. Both public conversions check
 * their code page and then run the shared convert template, handing it a decoder for the source
 * and an encoder for the target. The decoders advance the read position even on bad input, which
 * is what keeps the loop in convert moving. The two win32 helpers call the public conversions
 * twice, first to measure and then to fill a string.
 */
#include "win32_text.h"

#include <cstring>

#include "win32_error.h"

namespace {

const char32_t replacementCharacter = 0xFFFD;

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one well-formed UTF-8 sequence at text[at], advancing at; on an ill-formed one, at moves past
// its first byte and false is answered.
bool decodeUtf8(const unsigned char *text, size_t length, size_t &at, char32_t &c) {
  const unsigned char lead = text[at++];
  if (lead < 0x80) {
    c = lead;
    return true;
  }
  size_t trail;
  char32_t minimum;
  // Leads 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 would pass U+10FFFF,
  // so they fall through to the refusal.
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1, minimum = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2, minimum = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3, minimum = 0x10000, c = lead & 0x07;
  } else {
    return false;
  }
  if (length - at < trail) return false;
  for (size_t i = 0; i < trail; ++i) {
    if ((text[at + i] & 0xC0) != 0x80) return false;
    c = (c << 6) | (text[at + i] & 0x3F);
  }
  // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 gives
  // 0x110000 and ED A0 80 gives the surrogate 0xD800, so both are refused as well.
  if (c < minimum || c > 0x10FFFF || isSurrogate(c)) return false;
  // Only a fully checked sequence is skipped whole. For E2 82 41 the walk fails on E2, then on 82,
  // and still reads 41 as "A".
  at += trail;
  return true;
}

// Decodes one UTF-16 character at text[at]; a lone surrogate advances one unit and answers false.
bool decodeUtf16(const char16_t *text, size_t length, size_t &at, char32_t &c) {
  c = text[at++];
  if (!isSurrogate(c)) return true;
  if (c >= 0xDC00 || at == length || text[at] < 0xDC00 || text[at] > 0xDFFF) return false;
  // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  c = 0x10000 + ((c - 0xD800) << 10) + (text[at++] - 0xDC00);
  return true;
}

// Needs room for four bytes in out and a valid code point in c, which the decoders ensure. U+20AC
// becomes E2 82 AC.
size_t encodeUtf8(char32_t c, char *out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

size_t encodeUtf16(char32_t c, char16_t *out) {
  if (c < 0x10000) {
    out[0] = static_cast<char16_t>(c);
    return 1;
  }
  // Ten bits go into each half: 0x1F600 leaves 0xF600, giving 0xD800 + 0x3D and 0xDC00 + 0x200.
  c -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  return 2;
}

bool knownCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_UTF8; }

// The common walk of both directions: decode each source character, replace or refuse ill-formed
// ones, and write (or only count) the encoded units. Answers the unit count, or 0 with the last error.
template <typename Source, typename Target, typename Decode, typename Encode>
int convert(const Source *source, int sourceLength, Target *target, int targetLength, bool refuseInvalid, Decode decode,
            Encode encode) {
  // An empty source is refused, so a result of 0 always means failure. A null target is allowed
  // only when targetLength is 0, the counting mode.
  if (source == nullptr || sourceLength == 0 || sourceLength < -1 || targetLength < 0 ||
      (targetLength > 0 && target == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = 0;
  if (sourceLength == -1) {
    while (source[length] != 0) ++length;
    ++length;
  } else {
    length = static_cast<size_t>(sourceLength);
  }
  size_t written = 0;
  for (size_t at = 0; at < length;) {
    char32_t c;
    if (!decode(source, length, at, c)) {
      if (refuseInvalid) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      c = replacementCharacter;
    }
    Target units[4];
    const size_t count = encode(c, units);
    if (written + count > static_cast<size_t>(INT32_MAX)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if (targetLength > 0) {
      // Checked before the copy, so a character is written whole or not at all; the ones before it
      // stay in the target when the call fails.
      if (written + count > static_cast<size_t>(targetLength)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      std::memcpy(target + written, units, count * sizeof(Target));
    }
    written += count;
  }
  return static_cast<int>(written);
}

}  // namespace

UINT GetACP() { return CP_UTF8; }

UINT GetOEMCP() { return CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR target, int targetUnits) {
  if (!knownCodePage(codePage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The unsigned view matters: as signed chars, bytes from 0x80 up would be negative and fail the
  // lead comparisons.
  return convert(reinterpret_cast<const unsigned char *>(source), sourceBytes, target, targetUnits,
                 (flags & MB_ERR_INVALID_CHARS) != 0, decodeUtf8, encodeUtf16);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceUnits, LPSTR target, int targetBytes,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  // UTF-8 has no default character, so asking for one is an error, as it is for CP_UTF8 on Windows.
  if (!knownCodePage(codePage) || defaultChar != nullptr || usedDefaultChar != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return convert(source, sourceUnits, target, targetBytes, (flags & WC_ERR_INVALID_CHARS) != 0, decodeUtf16,
                 encodeUtf8);
}

// The measured size includes the terminator, so it is at least 1 on success and pop_back removes
// that extra unit. An empty text succeeds with an empty string, while null or ill-formed text
// answers false and leaves out untouched.
bool win32WideToUtf8(LPCWSTR text, std::string &out) {
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  if (size == 0) return false;
  out.assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, &out[0], size, nullptr, nullptr);
  out.pop_back();
  return true;
}

bool win32Utf8ToWide(const char *text, std::u16string &out) {
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (size == 0) return false;
  // The UTF-8 bytes C3 A9 measure 2 units, one character and the terminator, and leave a string of
  // length 1.
  out.assign(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &out[0], size);
  out.pop_back();
  return true;
}

/*
 * Case mapping, case-blind comparison, number conversion and byte-wise widening and narrowing for
 * narrow and UTF-16 texts. One template, given a per-character function, serves both widths, so
 * the overloads differ mainly in the function they pass. UTF-16 numbers are first reduced to ASCII
 * and then take the narrow path. intToString and newCopy allocate without throwing and answer null
 * on failure, while case mapping reports the same failure as a QVUtilException. No state is kept
 * between calls, but the C library's case functions and strtod follow its current locale.
 */
#include "QVStringUtils.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <new>

#include "QVStatus.h"
#include "QVTextConversion.h"
#include "QVUtilException.h"
#include "win32layer.h"

namespace Quovane {
namespace QVStringUtils {

namespace {

// The C library's character functions take an unsigned char value; a plain char may be negative.
char lowerByte(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char upperByte(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char16_t lowerUnit(char16_t c) { return static_cast<char16_t>(std::towlower(c)); }
char16_t upperUnit(char16_t c) { return static_cast<char16_t>(std::towupper(c)); }

// Maps unit by unit, so the result is as long as the input, and a character whose other case needs
// more units is not expanded.
template <typename Unit>
std::basic_string<Unit> mapped(const Unit *text, Unit (*map)(Unit)) {
  std::basic_string<Unit> result;
  if (text == nullptr) return result;
  try {
    result.resize(std::char_traits<Unit>::length(text));
  } catch (const std::bad_alloc &) {
    throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  }
  for (size_t i = 0; i < result.size(); ++i) result[i] = map(text[i]);
  return result;
}

// Both texts must be terminated and not null. A difference of 0 with *a at 0 means that *b is 0
// too, so neither pointer passes its terminator. "ab" against "abc" ends on 0 - 'c' = -99.
template <typename Unit>
int comparedNoCase(const Unit *a, const Unit *b, Unit (*lower)(Unit)) {
  for (;; ++a, ++b) {
    const int difference = static_cast<int>(lower(*a)) - static_cast<int>(lower(*b));
    if (difference != 0 || *a == 0) return difference;
  }
}

// Units outside ASCII become DEL, which no number conversion accepts, so parsing stops there.
std::string asciiOf(const std::u16string &text) {
  // One byte per unit, filled with DEL beforehand: u"12é4" becomes "12", DEL, "4", which parses as
  // 12.
  std::string ascii(text.size(), '\x7f');
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] < 0x80) ascii[i] = static_cast<char>(text[i]);
  }
  return ascii;
}

}  // namespace

uint32_t length(const char *text) { return static_cast<uint32_t>(std::strlen(text)); }

// Counts UTF-16 units, so a character above U+FFFF counts as 2.
uint32_t lengthWide(const char16_t *text) { return static_cast<uint32_t>(std::char_traits<char16_t>::length(text)); }

void intToString(int32_t value, std::string &out) { out = std::to_string(value); }

void intToString(int32_t value, std::u16string &out) { out = widen(std::to_string(value)); }

char *intToString(int32_t value) {
  // The longest value, "-2147483648", takes 11 characters and the terminator.
  char *text = new (std::nothrow) char[12];
  if (text != nullptr) std::snprintf(text, 12, "%d", value);
  return text;
}

// Parsing stops at the first character that is no digit, so "42px" gives 42; a number out of range
// gives LONG_MIN or LONG_MAX.
long parseLong(const std::string &text) { return std::strtol(text.c_str(), nullptr, 10); }

long parseLong(const std::u16string &text) { return parseLong(asciiOf(text)); }

double parseDouble(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

double parseDouble(const std::u16string &text) { return parseDouble(asciiOf(text)); }

std::string toLower(const char *text) { return mapped(text, lowerByte); }

std::u16string toLower(const char16_t *text) { return mapped(text, lowerUnit); }

std::string toUpper(const char *text) { return mapped(text, upperByte); }

std::u16string toUpper(const char16_t *text) { return mapped(text, upperUnit); }

int compareNoCase(const char *a, const char *b) {
  // Compared as unsigned bytes so that texts beyond ASCII order the same everywhere.
  return comparedNoCase(
      reinterpret_cast<const unsigned char *>(a), reinterpret_cast<const unsigned char *>(b),
      +[](unsigned char c) { return static_cast<unsigned char>(std::tolower(c)); });
}

int compareNoCase(const char16_t *a, const char16_t *b) { return comparedNoCase(a, b, lowerUnit); }

// Going through c_str() ends the comparison at an embedded zero, so strings that differ only after
// it compare equal.
int compareNoCase(const std::string &a, const std::string &b) { return compareNoCase(a.c_str(), b.c_str()); }

int compareNoCase(const std::u16string &a, const std::u16string &b) { return compareNoCase(a.c_str(), b.c_str()); }

std::u16string widen(const char *text) { return text == nullptr ? std::u16string() : widen(std::string(text)); }

std::u16string widen(const std::string &text) {
  std::u16string wide(text.size(), u'\0');
  // Without the cast a negative char would be sign-extended: byte E9 must become U+00E9, not
  // U+FFE9.
  for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
  return wide;
}

std::string narrow(const char16_t *text) { return text == nullptr ? std::string() : narrow(std::u16string(text)); }

std::string narrow(const std::u16string &text) {
  std::string narrowed(text.size(), '\0');
  // U+0141 keeps only 41 and becomes "A". Text made by widen gets its original bytes back.
  for (size_t i = 0; i < text.size(); ++i) narrowed[i] = static_cast<char>(text[i] & 0xFF);
  return narrowed;
}

char *newCopy(const char *text) {
  if (text == nullptr) return nullptr;
  const size_t size = std::strlen(text) + 1;
  char *copy = new (std::nothrow) char[size];
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

std::string makeString(const char *text) { return text == nullptr ? std::string() : std::string(text); }

std::u16string makeString(const char16_t *text) { return text == nullptr ? std::u16string() : std::u16string(text); }

// The qualification is needed here and in the next three: an unqualified call would find the
// function itself and recurse without end.
char *utf16ToUtf8(const char16_t *text) { return Quovane::utf16ToUtf8(text); }

char16_t *utf8ToUtf16(const char *text) { return Quovane::utf8ToUtf16(text); }

char *oemToUtf8(const char *text) { return Quovane::oemToUtf8(text); }

char *utf8ToOem(const char *text) { return Quovane::utf8ToOem(text); }

unsigned getAnsiCodePage() { return GetACP(); }

char *copyText(char *destination, const char *source) { return std::strcpy(destination, source); }

// strncpy fills up to count with zeros when the source is shorter, so the destination needs room
// for count bytes whatever the source's length.
char *copyTextN(char *destination, const char *source, size_t count) {
  return std::strncpy(destination, source, count);
}

}  // namespace QVStringUtils
}  // namespace Quovane

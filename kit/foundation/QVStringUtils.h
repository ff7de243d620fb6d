// Small text functions of the kit: lengths, number formatting and parsing, case conversion and
// comparison, byte-wise widening and narrowing, and the forwarding text conversions. Wide texts are
// UTF-16.
#pragma once

#include <cstdint>
#include <string>

namespace Quovane {
namespace QVStringUtils {

uint32_t length(const char *text);
uint32_t lengthWide(const char16_t *text);

void intToString(int32_t value, std::string &out);
void intToString(int32_t value, std::u16string &out);
// A new text that the caller frees with delete[], or null when memory runs out.
char *intToString(int32_t value);

// Base 10 for whole numbers; text that is not a number gives 0, as the C library's conversions do.
long parseLong(const std::string &text);
long parseLong(const std::u16string &text);
double parseDouble(const std::string &text);
double parseDouble(const std::u16string &text);

// Null gives an empty string.
std::string toLower(const char *text);
std::u16string toLower(const char16_t *text);
std::string toUpper(const char *text);
std::u16string toUpper(const char16_t *text);

// Negative, 0 or positive, comparing the lower-case forms character by character.
int compareNoCase(const char *a, const char *b);
int compareNoCase(const char16_t *a, const char16_t *b);
int compareNoCase(const std::string &a, const std::string &b);
int compareNoCase(const std::u16string &a, const std::u16string &b);

// Each byte becomes one character, zero-extended; no code-page conversion. Null gives an empty string.
std::u16string widen(const char *text);
std::u16string widen(const std::string &text);
// The low byte of each character. Null gives an empty string.
std::string narrow(const char16_t *text);
std::string narrow(const std::u16string &text);

// A new copy of a text that the caller frees with delete[]; null for null or when memory runs out.
char *newCopy(const char *text);

// Strings from texts; null gives an empty string.
std::string makeString(const char *text);
std::u16string makeString(const char16_t *text);

// The conversions of QVTextConversion.h under this name, and the OEM ones.
char *utf16ToUtf8(const char16_t *text);
char16_t *utf8ToUtf16(const char *text);
char *oemToUtf8(const char *text);
char *utf8ToOem(const char *text);
unsigned getAnsiCodePage();

// The C library's unbounded and bounded copies; copyTextN does not terminate a cut text.
char *copyText(char *destination, const char *source);
char *copyTextN(char *destination, const char *source, size_t count);

}  // namespace QVStringUtils
}  // namespace Quovane

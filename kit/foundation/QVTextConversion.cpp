#include "QVTextConversion.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "QVStringUtils.h"
#include "QVUnicode.h"
#include "win32layer.h"

namespace Quovane {

namespace {

template <typename Unit>
size_t textLength(const Unit *text) {
  return std::char_traits<Unit>::length(text);
}

// A zero-filled array of perUnit x length + 1 elements, or null when that size cannot be had.
template <typename Element>
Element *zeroedBuffer(size_t length, size_t perUnit) {
  if (length > (std::numeric_limits<size_t>::max() / sizeof(Element) - 1) / perUnit) return nullptr;
  return new (std::nothrow) Element[length * perUnit + 1]();
}

// The code page's text as UTF-16 (at most one unit per byte), then as UTF-8.
char *codePageToUtf8(UINT codePage, const char *text) {
  if (text == nullptr) return nullptr;
  const size_t length = textLength(text);
  if (length >= static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
  std::unique_ptr<char16_t[]> wide(zeroedBuffer<char16_t>(length, 1));
  if (!wide) return nullptr;
  MultiByteToWideChar(codePage, 0, text, -1, wide.get(), static_cast<int>(length + 1));
  return utf16ToUtf8(wide.get());
}

// UTF-8 through UTF-16 to the code page. The code pages here are UTF-8, so one UTF-16 unit may need
// three bytes.
char *utf8ToCodePage(UINT codePage, const char *text) {
  std::unique_ptr<char16_t[]> wide(utf8ToUtf16(text));
  if (!wide) return nullptr;
  const size_t length = textLength(wide.get());
  const size_t bytesPerUnit = 3;
  if (length >= static_cast<size_t>(std::numeric_limits<int>::max()) / bytesPerUnit) return nullptr;
  char *converted = zeroedBuffer<char>(length, bytesPerUnit);
  if (converted != nullptr) {
    WideCharToMultiByte(codePage, 0, wide.get(), -1, converted, static_cast<int>(length * bytesPerUnit + 1), nullptr,
                        nullptr);
  }
  return converted;
}

// The terminator is converted too, so a high surrogate at the end is followed by a unit and never waits
// for its pair.
char *utf16ToUtf8In(const char16_t *text, QVConversionMode mode) {
  if (text == nullptr) return nullptr;
  const size_t length = textLength(text);
  uint8_t *converted = zeroedBuffer<uint8_t>(length, 3);
  if (converted == nullptr) return nullptr;
  const char16_t *source = text;
  uint8_t *target = converted;
  convertUtf16ToUtf8(&source, text + length + 1, &target, converted + 3 * length + 1, mode);
  return reinterpret_cast<char *>(converted);
}

}  // namespace

char *utf16ToUtf8(const char16_t *text) { return utf16ToUtf8In(text, QV_CONVERSION_STRICT); }

char16_t *utf8ToUtf16(const char *text) {
  if (text == nullptr) return nullptr;
  const size_t length = textLength(text);
  char16_t *converted = zeroedBuffer<char16_t>(length, 1);
  if (converted == nullptr) return nullptr;
  const uint8_t *source = reinterpret_cast<const uint8_t *>(text);
  char16_t *target = converted;
  convertUtf8ToUtf16(&source, source + length + 1, &target, converted + length + 1, QV_CONVERSION_STRICT);
  return converted;
}

char *ansiToUtf8(const char *text) { return codePageToUtf8(GetACP(), text); }

char *utf8ToAnsi(const char *text) { return utf8ToCodePage(GetACP(), text); }

char *oemToUtf8(const char *text) { return codePageToUtf8(GetOEMCP(), text); }

char *utf8ToOem(const char *text) { return utf8ToCodePage(GetOEMCP(), text); }

char *utf16ToUtf8KeepingIllFormed(const char16_t *text) { return utf16ToUtf8In(text, QV_CONVERSION_LENIENT); }

char *ansiToUtf8KeepingIllFormed(const char *text) {
  return GetACP() == CP_UTF8 ? QVStringUtils::newCopy(text) : ansiToUtf8(text);
}

}  // namespace Quovane

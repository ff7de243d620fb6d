/*
 * Converts between UTF-8 and UTF-16 one code point at a time: each loop decodes and checks a code
 * point, then an append helper writes it in the other encoding. Bad input never stops a
 * conversion.
 */
#include "TextConversion.h"

namespace Velim {
namespace text {

namespace {
const char32_t replacement = 0xFFFD;

void appendUtf16(std::u16string &out, char32_t cp) {
  if (cp >= 0x10000) {
    // U+1F600 leaves 0xF600, whose upper and lower ten bits give the pair 0xD83D 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

void appendUtf8(std::string &out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC comes out as E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}
}  // namespace

std::u16string utf8ToUtf16(const std::string &text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits tell how many continuation bytes follow; -1 marks a stray
    // continuation byte or an impossible lead.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text, before the loop below could read
    // past it. Only one byte is skipped, so decoding picks up again at the next.
    if (extra < 0 || i + extra >= text.size()) {
      appendUtf16(out, replacement);
      ++i;
      continue;
    }
    // Keeps the lead's payload bits: five, four or three for one, two or three continuation bytes.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest value that needs each length, used to refuse overlong forms: C0 80 decodes to
    // 0, below 0x80, and becomes two replacements.
    static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      appendUtf16(out, replacement);
      ++i;
      continue;
    }
    appendUtf16(out, cp);
    i += extra + 1;
  }
  return out;
}

std::string utf16ToUtf8(const std::u16string &text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate counts only with a low one right after it: 0xD83D 0xDE00 gives U+1F600, and
    // the extra increment skips the second half.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form.
      cp = replacement;
    }
    appendUtf8(out, cp);
  }
  return out;
}

}  // namespace text
}  // namespace Velim

/*
 * Keeps text on one line by escaping control bytes and bytes that start no well-formed UTF-8
 * sequence, and copying the rest unchanged. oneLine() steps over a whole sequence when it copies,
 * but over a single byte when it escapes, so reading resumes at the very next byte.
 */
#include "OneLine.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence at `at`, or 0 when no well-formed one starts there.
size_t sequenceLength(const std::string &text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  // A sequence cut off by the end of the text counts as malformed: a final E2 82 needs three bytes
  // and has two, so it comes out as \xE2\x82.
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points beyond U+10FFFF.
  const unsigned char second = byte(at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second >= 0x90))
    return 0;
  return length;
}

std::string escaped(unsigned char byte) {
  switch (byte) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default: {
      // Room for the backslash, the x, two hex digits and the ending null.
      char text[5];
      std::snprintf(text, sizeof text, "\\x%02X", byte);
      return text;
    }
  }
}

}  // namespace

std::string oneLine(const std::string &text) {
  std::string line;
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    const size_t length = sequenceLength(text, at);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      line += escaped(byte);
      ++at;
    } else {
      line.append(text, at, length);
      at += length;
    }
  }
  return line;
}

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVUnicode.h"

using namespace Quovane;

namespace {

constexpr QVConversionResult OK = QV_CONVERSION_OK, CUT = QV_CONVERSION_SOURCE_EXHAUSTED,
                             FULL = QV_CONVERSION_TARGET_EXHAUSTED, ILLEGAL = QV_CONVERSION_SOURCE_ILLEGAL;

// What one conversion gives: its result, the units it wrote (their count is what it produced) and the
// source units it consumed.
template <typename To>
struct Outcome {
  QVConversionResult result;
  std::vector<To> output;
  size_t consumed;
};

// An input converted into `room` target units, in strict and in lenient mode.
template <typename From, typename To>
struct Case {
  const char *name;
  std::vector<From> input;
  size_t room;
  Outcome<To> strict, lenient;
};

template <typename From, typename To>
using Converter = QVConversionResult (*)(const From **, const From *, To **, To *, QVConversionMode);

// Units past the room, and past what a conversion reports as written, must keep this value.
constexpr unsigned kUntouched = 0xAA;

template <typename From, typename To>
void expectConversion(Converter<From, To> convert, const Case<From, To> &c, QVConversionMode mode,
                      const Outcome<To> &expected) {
  SCOPED_TRACE(mode == QV_CONVERSION_STRICT ? "strict" : "lenient");
  std::vector<To> target(c.room + 4, To(kUntouched));
  const From *source = c.input.data();
  To *written = target.data();
  EXPECT_EQ(convert(&source, c.input.data() + c.input.size(), &written, target.data() + c.room, mode), expected.result);
  EXPECT_EQ(size_t(source - c.input.data()), expected.consumed);
  EXPECT_EQ(std::vector<To>(target.data(), written), expected.output);
  for (const To *unit = written; unit < target.data() + target.size(); ++unit) EXPECT_EQ(*unit, To(kUntouched));
}

template <typename From, typename To>
void expectTable(Converter<From, To> convert, const std::vector<Case<From, To>> &cases) {
  for (const Case<From, To> &c : cases) {
    SCOPED_TRACE(c.name);
    expectConversion(convert, c, QV_CONVERSION_STRICT, c.strict);
    expectConversion(convert, c, QV_CONVERSION_LENIENT, c.lenient);
  }
}

}  // namespace

// The legality test refuses the same UTF-8 sequences in both modes.
TEST(Unicode, Utf8ToUtf16) {
  expectTable<uint8_t, char16_t>(
      convertUtf8ToUtf16,
      {
          {"one to three bytes",
           {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC},
           8,
           {OK, {0x41, 0xE9, 0x20AC}, 6},
           {OK, {0x41, 0xE9, 0x20AC}, 6}},
          {"four bytes to a pair", {0xF0, 0x9F, 0x98, 0x80}, 8, {OK, {0xD83D, 0xDE00}, 4}, {OK, {0xD83D, 0xDE00}, 4}},
          {"U+10FFFF", {0xF4, 0x8F, 0xBF, 0xBF}, 8, {OK, {0xDBFF, 0xDFFF}, 4}, {OK, {0xDBFF, 0xDFFF}, 4}},
          {"above U+10FFFF", {0x41, 0xF4, 0x90, 0x80, 0x80}, 8, {ILLEGAL, {0x41}, 1}, {ILLEGAL, {0x41}, 1}},
          {"the old five-byte form",
           {0x41, 0xF8, 0x88, 0x80, 0x80, 0x80},
           8,
           {ILLEGAL, {0x41}, 1},
           {ILLEGAL, {0x41}, 1}},
          {"overlong '/' in two bytes", {0x41, 0xC0, 0xAF}, 8, {ILLEGAL, {0x41}, 1}, {ILLEGAL, {0x41}, 1}},
          {"overlong in three bytes", {0xE0, 0x80, 0xAF}, 8, {ILLEGAL, {}, 0}, {ILLEGAL, {}, 0}},
          {"an encoded surrogate", {0x41, 0xED, 0xA0, 0x80}, 8, {ILLEGAL, {0x41}, 1}, {ILLEGAL, {0x41}, 1}},
          {"a lone trail byte", {0x80, 0x41}, 8, {ILLEGAL, {}, 0}, {ILLEGAL, {}, 0}},
          {"a bad trail byte", {0xE2, 0x28, 0xA1}, 8, {ILLEGAL, {}, 0}, {ILLEGAL, {}, 0}},
          {"cut by the end", {0x41, 0xE2, 0x82}, 8, {CUT, {0x41}, 1}, {CUT, {0x41}, 1}},
          {"cut before its bad trail byte shows", {0x41, 0xE2, 0x28}, 8, {CUT, {0x41}, 1}, {CUT, {0x41}, 1}},
          {"a pair with room for one unit", {0xF0, 0x9F, 0x98, 0x80}, 1, {FULL, {}, 0}, {FULL, {}, 0}},
          {"room for one of two", {0x41, 0xC3, 0xA9}, 1, {FULL, {0x41}, 1}, {FULL, {0x41}, 1}},
          {"nothing", {}, 0, {OK, {}, 0}, {OK, {}, 0}},
      });
}

// Lenient mode writes an unpaired surrogate as its three bytes; a high surrogate at the end waits for
// its pair in both modes.
TEST(Unicode, Utf16ToUtf8) {
  expectTable<char16_t, uint8_t>(
      convertUtf16ToUtf8,
      {
          {"one to three bytes",
           {0x41, 0xE9, 0x20AC},
           8,
           {OK, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 3},
           {OK, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 3}},
          {"a pair to four bytes",
           {0xD83D, 0xDE00},
           8,
           {OK, {0xF0, 0x9F, 0x98, 0x80}, 2},
           {OK, {0xF0, 0x9F, 0x98, 0x80}, 2}},
          {"U+10FFFF", {0xDBFF, 0xDFFF}, 8, {OK, {0xF4, 0x8F, 0xBF, 0xBF}, 2}, {OK, {0xF4, 0x8F, 0xBF, 0xBF}, 2}},
          {"noncharacters pass",
           {0xFFFE, 0xFFFF},
           8,
           {OK, {0xEF, 0xBF, 0xBE, 0xEF, 0xBF, 0xBF}, 2},
           {OK, {0xEF, 0xBF, 0xBE, 0xEF, 0xBF, 0xBF}, 2}},
          {"an unpaired high surrogate",
           {0x41, 0xD800, 0x42},
           8,
           {ILLEGAL, {0x41}, 1},
           {OK, {0x41, 0xED, 0xA0, 0x80, 0x42}, 3}},
          {"a lone low surrogate", {0xDC00, 0x41}, 8, {ILLEGAL, {}, 0}, {OK, {0xED, 0xB0, 0x80, 0x41}, 2}},
          {"a reversed pair",
           {0xDE00, 0xD83D, 0x41},
           8,
           {ILLEGAL, {}, 0},
           {OK, {0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD, 0x41}, 3}},
          {"a reversed pair at the end", {0xDE00, 0xD83D}, 8, {ILLEGAL, {}, 0}, {CUT, {0xED, 0xB8, 0x80}, 1}},
          {"a high surrogate at the end", {0x41, 0xD83D}, 8, {CUT, {0x41}, 1}, {CUT, {0x41}, 1}},
          {"four bytes with room for three", {0xD83D, 0xDE00}, 3, {FULL, {}, 0}, {FULL, {}, 0}},
          {"three bytes with room for two", {0x41, 0x20AC}, 3, {FULL, {0x41}, 1}, {FULL, {0x41}, 1}},
          {"an unpaired surrogate with room for two", {0xD800, 0x41}, 2, {ILLEGAL, {}, 0}, {FULL, {}, 0}},
      });
}

TEST(Unicode, Utf8ToUtf32) {
  expectTable<uint8_t, char32_t>(
      convertUtf8ToUtf32,
      {
          {"one to four bytes",
           {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80},
           8,
           {OK, {0x41, 0xE9, 0x20AC, 0x1F600}, 10},
           {OK, {0x41, 0xE9, 0x20AC, 0x1F600}, 10}},
          {"U+10FFFF", {0xF4, 0x8F, 0xBF, 0xBF}, 8, {OK, {0x10FFFF}, 4}, {OK, {0x10FFFF}, 4}},
          {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, 8, {ILLEGAL, {}, 0}, {ILLEGAL, {}, 0}},
          {"a lead byte above F4", {0x41, 0xF5, 0x80, 0x80, 0x80}, 8, {ILLEGAL, {0x41}, 1}, {ILLEGAL, {0x41}, 1}},
          {"the last encoded surrogate", {0xED, 0xBF, 0xBF}, 8, {ILLEGAL, {}, 0}, {ILLEGAL, {}, 0}},
          {"overlong in four bytes", {0xF0, 0x8F, 0xBF, 0xBF}, 8, {ILLEGAL, {}, 0}, {ILLEGAL, {}, 0}},
          {"four bytes cut after three", {0x41, 0xF0, 0x9F, 0x98}, 8, {CUT, {0x41}, 1}, {CUT, {0x41}, 1}},
          {"room for one of two", {0x41, 0xF0, 0x9F, 0x98, 0x80}, 1, {FULL, {0x41}, 1}, {FULL, {0x41}, 1}},
      });
}

// A value above U+10FFFF stops a strict conversion; a lenient one writes U+FFFD, goes on, and reports
// it unless it stops for want of room.
TEST(Unicode, Utf32ToUtf8) {
  expectTable<char32_t, uint8_t>(
      convertUtf32ToUtf8,
      {
          {"one to four bytes",
           {0x41, 0xE9, 0x20AC, 0x1F600},
           16,
           {OK, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, 4},
           {OK, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, 4}},
          {"U+10FFFF", {0x10FFFF}, 8, {OK, {0xF4, 0x8F, 0xBF, 0xBF}, 1}, {OK, {0xF4, 0x8F, 0xBF, 0xBF}, 1}},
          {"a surrogate value", {0x41, 0xD800, 0x42}, 8, {ILLEGAL, {0x41}, 1}, {OK, {0x41, 0xED, 0xA0, 0x80, 0x42}, 3}},
          {"a pair's surrogates as two values",
           {0xD83D, 0xDE00},
           8,
           {ILLEGAL, {}, 0},
           {OK, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, 2}},
          {"U+110000", {0x41, 0x110000, 0x42}, 8, {ILLEGAL, {0x41}, 1}, {ILLEGAL, {0x41, 0xEF, 0xBF, 0xBD, 0x42}, 3}},
          {"the largest value", {0xFFFFFFFF}, 8, {ILLEGAL, {}, 0}, {ILLEGAL, {0xEF, 0xBF, 0xBD}, 1}},
          {"U+110000 and then no room", {0x110000, 0x41}, 3, {ILLEGAL, {}, 0}, {FULL, {0xEF, 0xBF, 0xBD}, 1}},
          {"four bytes with room for three", {0x1F600}, 3, {FULL, {}, 0}, {FULL, {}, 0}},
      });
}

// Lenient mode passes unpaired surrogates through as the values they hold.
TEST(Unicode, Utf16ToUtf32) {
  expectTable<char16_t, char32_t>(
      convertUtf16ToUtf32,
      {
          {"single units and a pair",
           {0x41, 0x20AC, 0xD83D, 0xDE00},
           8,
           {OK, {0x41, 0x20AC, 0x1F600}, 4},
           {OK, {0x41, 0x20AC, 0x1F600}, 4}},
          {"an unpaired high surrogate", {0xD800, 0x41}, 8, {ILLEGAL, {}, 0}, {OK, {0xD800, 0x41}, 2}},
          {"a lone low surrogate", {0x41, 0xDFFF}, 8, {ILLEGAL, {0x41}, 1}, {OK, {0x41, 0xDFFF}, 2}},
          {"a reversed pair", {0xDE00, 0xD83D, 0x41}, 8, {ILLEGAL, {}, 0}, {OK, {0xDE00, 0xD83D, 0x41}, 3}},
          {"a reversed pair at the end", {0xDE00, 0xD83D}, 8, {ILLEGAL, {}, 0}, {CUT, {0xDE00}, 1}},
          {"a high surrogate at the end", {0xD83D}, 8, {CUT, {}, 0}, {CUT, {}, 0}},
          {"a pair with no room left", {0x41, 0xD83D, 0xDE00}, 1, {FULL, {0x41}, 1}, {FULL, {0x41}, 1}},
      });
}

// A surrogate value cannot stand alone in UTF-16: lenient mode writes U+FFFD for it.
TEST(Unicode, Utf32ToUtf16) {
  expectTable<char32_t, char16_t>(
      convertUtf32ToUtf16,
      {
          {"single units and pairs",
           {0x41, 0x20AC, 0x1F600, 0x10FFFF},
           8,
           {OK, {0x41, 0x20AC, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF}, 4},
           {OK, {0x41, 0x20AC, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF}, 4}},
          {"a noncharacter passes", {0xFFFF}, 8, {OK, {0xFFFF}, 1}, {OK, {0xFFFF}, 1}},
          {"a surrogate value", {0x41, 0xDC00}, 8, {ILLEGAL, {0x41}, 1}, {OK, {0x41, 0xFFFD}, 2}},
          {"a pair's surrogates as two values", {0xD83D, 0xDE00}, 8, {ILLEGAL, {}, 0}, {OK, {0xFFFD, 0xFFFD}, 2}},
          {"U+110000", {0x41, 0x110000, 0x42}, 8, {ILLEGAL, {0x41}, 1}, {ILLEGAL, {0x41, 0xFFFD, 0x42}, 3}},
          {"a pair with room for one unit", {0x41, 0x1F600}, 2, {FULL, {0x41}, 1}, {FULL, {0x41}, 1}},
      });
}

namespace {

// The rows of the standard's table of well-formed UTF-8 byte sequences: a range of lead bytes, the
// range of the second byte, and the sequence's length; every later byte is 80..BF.
struct WellFormedRow {
  unsigned firstLead, lastLead, firstSecond, lastSecond;
  int length;
};
const WellFormedRow kWellFormed[] = {
    {0x00, 0x7F, 0x00, 0xFF, 1}, {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
    {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
    {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

const WellFormedRow *rowOf(unsigned lead) {
  for (const WellFormedRow &row : kWellFormed) {
    if (lead >= row.firstLead && lead <= row.lastLead) return &row;
  }
  return nullptr;
}

bool isLegal(const std::vector<uint8_t> &bytes, size_t length) {
  return isLegalUtf8Sequence(bytes.data(), bytes.data() + length);
}

}  // namespace

// Every lead byte with every second byte, the later bytes trail bytes: legal exactly as the table says.
// A legal sequence with any later byte outside 80..BF, or cut short, is not.
TEST(Unicode, LegalityFollowsTheTableOfWellFormedSequences) {
  for (unsigned lead = 0; lead <= 0xFF; ++lead) {
    const WellFormedRow *row = rowOf(lead);
    for (unsigned second = 0; second <= 0xFF; ++second) {
      std::vector<uint8_t> bytes = {uint8_t(lead), uint8_t(second), 0x80, 0x80, 0x80, 0x80};
      const bool legal =
          row != nullptr && (row->length == 1 || (second >= row->firstSecond && second <= row->lastSecond));
      EXPECT_EQ(isLegal(bytes, bytes.size()), legal) << std::hex << lead << " " << second;
      if (!legal || row->length == 1) continue;
      EXPECT_FALSE(isLegal(bytes, size_t(row->length - 1))) << std::hex << lead << " " << second;
      for (int later = 2; later < row->length; ++later) {
        for (uint8_t bad : {0x00, 0x2F, 0x7F, 0xC0, 0xFF}) {
          std::vector<uint8_t> broken = bytes;
          broken[size_t(later)] = bad;
          EXPECT_FALSE(isLegal(broken, broken.size())) << std::hex << lead << " " << second << " " << int(bad);
        }
      }
    }
  }
}

// The one byte before the end of its allocation is no sequence; nothing is read past the range.
TEST(Unicode, EmptyRangeIsNoLegalSequence) {
  const std::unique_ptr<uint8_t[]> byte(new uint8_t[1]{0x41});
  EXPECT_FALSE(isLegalUtf8Sequence(byte.get() + 1, byte.get() + 1));
  EXPECT_TRUE(isLegalUtf8Sequence(byte.get(), byte.get() + 1));
}

// ED and F4 bound their second byte below BF, and a byte below 80 is no trail byte for them either: both
// UTF-8 converters stop on the lead, in both modes, rather than swallow the byte into a character.
TEST(Unicode, Utf8SecondBytesOfEdAndF4) {
  struct Row {
    std::string name;
    std::vector<uint8_t> sequence;  // after an "a"
    char32_t value;                 // 0 when the sequence is ill-formed
  };
  std::vector<Row> rows = {
      {"ED 00 80", {0xED, 0x00, 0x80}, 0},
      {"ED '/' 80", {0xED, 0x2F, 0x80}, 0},
      {"ED 7F 80", {0xED, 0x7F, 0x80}, 0},
      {"ED 9F BF, the last before the surrogates", {0xED, 0x9F, 0xBF}, 0xD7FF},
      {"F4 00 80 80", {0xF4, 0x00, 0x80, 0x80}, 0},
      {"F4 '/' 80 80", {0xF4, 0x2F, 0x80, 0x80}, 0},
      {"F4 7F 80 80", {0xF4, 0x7F, 0x80, 0x80}, 0},
      {"F4 8F BF BF, U+10FFFF", {0xF4, 0x8F, 0xBF, 0xBF}, 0x10FFFF},
  };
  // Every trail byte as the second: ED 80..9F are U+D000..U+D7FF, A0..BF the surrogates; F4 80..8F are
  // U+100000..U+10FFFF, 90..BF above it.
  for (unsigned second = 0x80; second <= 0xBF; ++second) {
    const std::string hex = "0123456789ABCDEF";
    const std::string byte = {hex[second >> 4], hex[second & 0xF]};
    rows.push_back(
        {"ED " + byte + " 80", {0xED, uint8_t(second), 0x80}, second <= 0x9F ? 0xD000 + ((second - 0x80) << 6) : 0});
    rows.push_back({"F4 " + byte + " 80 80",
                    {0xF4, uint8_t(second), 0x80, 0x80},
                    second <= 0x8F ? 0x100000 + ((second - 0x80) << 12) : 0});
  }
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<uint8_t> input = {0x61};
    input.insert(input.end(), row.sequence.begin(), row.sequence.end());
    std::vector<char16_t> utf16 = {0x61};
    if (row.value > 0xFFFF) {
      utf16.push_back(char16_t(0xD800 + ((row.value - 0x10000) >> 10)));
      utf16.push_back(char16_t(0xDC00 + ((row.value - 0x10000) & 0x3FF)));
    } else if (row.value != 0) {
      utf16.push_back(char16_t(row.value));
    }
    const Outcome<char16_t> to16 =
        row.value != 0 ? Outcome<char16_t>{OK, utf16, input.size()} : Outcome<char16_t>{ILLEGAL, {0x61}, 1};
    const Outcome<char32_t> to32 =
        row.value != 0 ? Outcome<char32_t>{OK, {0x61, row.value}, input.size()} : Outcome<char32_t>{ILLEGAL, {0x61}, 1};
    expectTable<uint8_t, char16_t>(convertUtf8ToUtf16, {{row.name.c_str(), input, 8, to16, to16}});
    expectTable<uint8_t, char32_t>(convertUtf8ToUtf32, {{row.name.c_str(), input, 8, to32, to32}});
  }
}

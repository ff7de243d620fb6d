/*
 * Checks text conversion at two levels, allocating converters that take and return terminated
 * strings and pointer-driven ones that report why they stopped, and then the string helpers for
 * bytes and UTF-16 units. Expected values are spelled out as bytes or code units. Arrays returned
 * by the converters go straight into a unique_ptr, since the caller owns them. The two local
 * wrappers also turn a null result into the text "(null)", so a refused conversion shows as a
 * plain mismatch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QVStringUtils.h"
#include "QVTextConversion.h"
#include "QVUnicode.h"

using namespace Quovane;

namespace {

std::u16string wideOf(const char *utf8) {
  std::unique_ptr<char16_t[]> wide(utf8ToUtf16(utf8));
  return wide ? std::u16string(wide.get()) : u"(null)";
}

std::string utf8Of(const char16_t *wide) {
  std::unique_ptr<char[]> utf8(utf16ToUtf8(wide));
  return utf8 ? std::string(utf8.get()) : "(null)";
}

}  // namespace

TEST(TextConversion, Utf8AndUtf16RoundTrip) {
  struct Case {
    const char *utf8;
    std::u16string utf16;
  };
  // The euro row splits its literal because a hex escape takes every hex digit after it: "\xac5"
  // would be one escape too large for a char.
  const Case cases[] = {
      {"plain ascii", u"plain ascii"},
      {"\xc3\xa9t\xc3\xa9", u"\u00e9t\u00e9"},
      {"\xe2\x82\xac"
       "5",
       u"\u20ac5"},
      {"\xf0\x9f\x98\x80!", u"\U0001F600!"},
      {"", u""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(wideOf(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(utf8Of(c.utf16.c_str()), c.utf8) << c.utf8;
  }
  EXPECT_EQ(utf8ToUtf16(nullptr), nullptr);
  EXPECT_EQ(utf16ToUtf8(nullptr), nullptr);
}

TEST(TextConversion, IllFormedInputIsCutWhereItStarts) {
  struct Case {
    const char *utf8, *expected;
  };
  const Case utf8Cases[] = {
      {"/data/tree/\xff"
       "x",
       "/data/tree/"},
      {"ab\xc0\xaf", "ab"},          // overlong '/'
      {"ab\xed\xa0\x80z", "ab"},     // an encoded surrogate
      {"ab\xf4\x90\x80\x80", "ab"},  // above U+10FFFF
      {"ab\xe2\x82", "ab"},          // cut by the terminator
      {"ab\xed/\x80z", "ab"},        // ED takes no '/' for its second byte
      {"ab\xf4\x7f\x80\x80", "ab"},  // nor does F4 a 7F
  };
  for (const Case &c : utf8Cases) {
    std::unique_ptr<char16_t[]> wide(utf8ToUtf16(c.utf8));
    const std::string input(c.utf8);
    EXPECT_EQ(std::u16string(wide.get()), std::u16string(c.expected, c.expected + std::string(c.expected).size()));
    // The tail must be zero up to the index of the input's terminator, so the buffer needs a unit
    // for each input byte plus one. For "ab\xc0\xaf" the loop reads units 2, 3 and 4.
    for (size_t i = std::string(c.expected).size(); i <= input.size(); ++i) EXPECT_EQ(wide[i], 0) << c.utf8;
  }
  const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
  const char16_t loneLow[] = {u'a', 0xDC00, 0};
  EXPECT_EQ(utf8Of(loneHigh), "a");
  EXPECT_EQ(utf8Of(loneLow), "a");
}

TEST(TextConversion, ReferenceConvertersReportWhyTheyStopped) {
  const uint8_t cut[] = {'a', 0xE2, 0x82};
  char16_t out[4];
  const uint8_t *source = cut;
  char16_t *target = out;
  EXPECT_EQ(convertUtf8ToUtf16(&source, cut + 3, &target, out + 4, QV_CONVERSION_STRICT),
            QV_CONVERSION_SOURCE_EXHAUSTED);
  // E2 opens a three-byte sequence but only two bytes are there, so the source stays on that lead
  // byte and a caller can resume once more input arrives.
  EXPECT_EQ(source, cut + 1);

  const uint8_t pair[] = {0xF0, 0x9F, 0x98, 0x80};
  source = pair;
  target = out;
  EXPECT_EQ(convertUtf8ToUtf16(&source, pair + 4, &target, out + 1, QV_CONVERSION_STRICT),
            QV_CONVERSION_TARGET_EXHAUSTED);
  EXPECT_EQ(source, pair);

  const char16_t high[] = {u'a', 0xD83D};
  uint8_t bytes[8];
  const char16_t *wide = high;
  uint8_t *written = bytes;
  // A high surrogate at the end counts as exhausted, not illegal, because its low half may still
  // follow.
  EXPECT_EQ(convertUtf16ToUtf8(&wide, high + 2, &written, bytes + 8, QV_CONVERSION_STRICT),
            QV_CONVERSION_SOURCE_EXHAUSTED);
  EXPECT_EQ(written, bytes + 1);
  const char16_t lone[] = {0xDE00};
  wide = lone;
  // The target is not rewound, so this call continues at bytes + 1 with seven bytes left: the lone
  // low surrogate stops it, not lack of room.
  EXPECT_EQ(convertUtf16ToUtf8(&wide, lone + 1, &written, bytes + 8, QV_CONVERSION_STRICT),
            QV_CONVERSION_SOURCE_ILLEGAL);
}

TEST(TextConversion, CodePagesAreUtf8HereAndKeepEveryCharacter) {
  const char *text = "\xe2\x82\xacuro \xf0\x9f\x98\x80";
  for (auto convert : {utf8ToAnsi, ansiToUtf8, QVStringUtils::utf8ToOem, QVStringUtils::oemToUtf8}) {
    std::unique_ptr<char[]> converted(convert(text));
    EXPECT_STREQ(converted.get(), text);
    EXPECT_EQ(convert(nullptr), nullptr);
  }
  EXPECT_EQ(QVStringUtils::getAnsiCodePage(), 65001u);
}

TEST(StringUtils, CaseFoldingComparesBytesAboveAscii) {
  struct Case {
    const char *a, *b;
    int sign;
  };
  // Bytes compare as unsigned: E9 is 233 and sorts after 'a' at 97, where a signed char would give
  // -23 and the opposite sign.
  const Case cases[] = {{"File", "fILE", 0}, {"abc", "abd", -1}, {"b", "A", 1},
                        {"ab", "abc", -1},   {"\xe9", "a", 1},   {"\xc9", "\xc9", 0}};
  auto sign = [](int value) { return (value > 0) - (value < 0); };
  for (const Case &c : cases) {
    EXPECT_EQ(sign(QVStringUtils::compareNoCase(c.a, c.b)), c.sign) << c.a << " " << c.b;
    EXPECT_EQ(sign(QVStringUtils::compareNoCase(std::string(c.a), std::string(c.b))), c.sign);
    EXPECT_EQ(sign(QVStringUtils::compareNoCase(QVStringUtils::widen(c.a), QVStringUtils::widen(c.b))), c.sign);
  }
  EXPECT_EQ(QVStringUtils::toLower("MiXed\xc9"), "mixed\xc9");
  EXPECT_EQ(QVStringUtils::toUpper(u"file"), u"FILE");
  EXPECT_EQ(QVStringUtils::toLower(static_cast<const char *>(nullptr)), "");
}

TEST(StringUtils, NumbersAndByteWiseWidening) {
  std::string narrowText;
  std::u16string wideText;
  // The smallest int is written as a difference because 2147483648 does not fit an int.
  QVStringUtils::intToString(-2147483647 - 1, narrowText);
  QVStringUtils::intToString(42, wideText);
  EXPECT_EQ(narrowText, "-2147483648");
  EXPECT_EQ(wideText, u"42");
  std::unique_ptr<char[]> made(QVStringUtils::intToString(-7));
  EXPECT_STREQ(made.get(), "-7");

  EXPECT_EQ(QVStringUtils::parseLong(std::string("  123abc")), 123);
  // U+0663 is a digit in Unicode but not in ASCII, so parsing ends before it.
  EXPECT_EQ(QVStringUtils::parseLong(u"-45\u0663"), -45);
  EXPECT_EQ(QVStringUtils::parseDouble(u"2.5e2"), 250.0);
  EXPECT_EQ(QVStringUtils::parseDouble(std::string("x")), 0.0);

  const std::string latin1("caf\xe9\xff");
  EXPECT_EQ(QVStringUtils::widen(latin1), u"caf\u00e9\u00ff");
  EXPECT_EQ(QVStringUtils::narrow(QVStringUtils::widen(latin1)), latin1);
  // Narrowing keeps the low byte of each unit: 0x0141 becomes 0x41, which is 'A'.
  EXPECT_EQ(QVStringUtils::narrow(u"\u0141"), "A");
  EXPECT_EQ(QVStringUtils::widen(static_cast<const char *>(nullptr)), u"");
  EXPECT_EQ(QVStringUtils::lengthWide(u"\U0001F600"), 2u);
  EXPECT_EQ(QVStringUtils::makeString(static_cast<const char16_t *>(nullptr)), u"");
}

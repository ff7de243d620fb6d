/*
 * Checks conversion between UTF-8 and UTF-16, through the Windows calls and through the layer's
 * own helpers. The Windows calls replace ill-formed input unless a flag forbids it, while the
 * helpers always refuse it. A length of -1 means text up to and including its terminator, which
 * then counts in the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "win32layer.h"

TEST(CodePage, AnsiAndOemAreUtf8) {
  EXPECT_EQ(GetACP(), CP_UTF8);
  EXPECT_EQ(GetOEMCP(), CP_UTF8);
}

TEST(MultiByteToWideChar, SizesTerminatorsAndErrors) {
  // A three-byte and a four-byte character: one unit, a surrogate pair and the terminator make 4.
  const char *text = "\xe2\x82\xac\xf0\x9f\x98\x80";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 4);
  WCHAR wide[4];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 4), 4);
  EXPECT_EQ(std::u16string(wide), u"\u20ac\U0001F600");
  // With an explicit length no terminator is read or counted.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 3, wide, 4), 1);

  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // The invalid byte becomes U+FFFD, so "a", the replacement and the terminator make 3.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\xff", -1, wide, 4), 3);
  EXPECT_EQ(wide[1], 0xFFFD);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "a\xff", -1, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", -1, wide, 4), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(WideCharToMultiByte, SizesAndLoneSurrogates) {
  const WCHAR text[] = u"\u20acx";
  // Three bytes for the euro sign, one for "x" and the terminator.
  EXPECT_EQ(WideCharToMultiByte(CP_OEMCP, 0, text, -1, nullptr, 0, nullptr, nullptr), 5);
  char bytes[8];
  EXPECT_EQ(WideCharToMultiByte(CP_OEMCP, 0, text, -1, bytes, 8, nullptr, nullptr), 5);
  EXPECT_STREQ(bytes, "\xe2\x82\xacx");
  EXPECT_EQ(WideCharToMultiByte(CP_OEMCP, 0, text, -1, bytes, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  const WCHAR lone[] = {0xD800, u'a', 0};
  // The lone surrogate becomes the three bytes of U+FFFD: 3 + 1 + 1.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, -1, bytes, 8, nullptr, nullptr), 5);
  EXPECT_STREQ(bytes,
               "\xef\xbf\xbd"
               "a");
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, lone, -1, bytes, 8, nullptr, nullptr), 0);
  BOOL usedDefault = FALSE;
  // UTF-8 has no default character, so asking whether one was used is an error, even for valid
  // text.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, 8, nullptr, &usedDefault), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(LayerConversions, RefuseIllFormedText) {
  std::string utf8;
  EXPECT_TRUE(win32WideToUtf8(u"d\u00e9j\u00e0", utf8));
  EXPECT_EQ(utf8, "d\xc3\xa9j\xc3\xa0");
  const WCHAR lone[] = {u'a', 0xDC00, 0};
  EXPECT_FALSE(win32WideToUtf8(lone, utf8));
  std::u16string wide;
  EXPECT_TRUE(win32Utf8ToWide("\xf0\x9f\x98\x80", wide));
  EXPECT_EQ(wide, u"\U0001F600");
  // C0 80 is an overlong form of the null character, which strict UTF-8 forbids.
  EXPECT_FALSE(win32Utf8ToWide("a\xc0\x80", wide));
}

/*
 * Checks conversions between narrow, UTF-16 and UTF-8 text, with null pointers giving empty text.
 * The narrow bytes expected are those of Windows-1252, where 0x80 is the euro sign.
 */
#include "shared/TextConversion.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConversion, BothWays) {
  EXPECT_EQ(AnsiToWide("caf\xE9 \x80"), u"caf\u00E9 \u20AC");
  EXPECT_EQ(WideToAnsi(u"caf\u00E9 \u20AC"), "caf\xE9 \x80");
  EXPECT_EQ(AnsiCharsToWide(nullptr), u"");
  EXPECT_EQ(WideCharsToAnsi(nullptr), "");
  EXPECT_EQ(WideToUtf8(u"\u00E9"), "\xC3\xA9");
  EXPECT_EQ(Utf8ToWide("\xC3\xA9"), u"\u00E9");
}

TEST(TextConversion, TextArgumentWithWideFlag) {
  const char16_t wide[] = u"\u00E9t\u00E9";
  const char narrow[] = "\xE9t\xE9";
  // The flag tells how to read the pointer, so it must match the array: 1 for char16_t, 0 for
  // char.
  EXPECT_EQ(ToWString(wide, 1), u"\u00E9t\u00E9");
  EXPECT_EQ(ToWString(narrow, 0), u"\u00E9t\u00E9");
  EXPECT_EQ(ToAString(wide, 1), "\xE9t\xE9");
  EXPECT_EQ(ToAString(narrow, 0), narrow);
  EXPECT_EQ(ToWString(nullptr, 1), u"");
  EXPECT_EQ(ToAString(nullptr, 0), "");
}

TEST(TextConversion, AnsiSafeWide) {
  // Each letter the narrow code page lacks becomes one question mark.
  EXPECT_EQ(AnsiSafeWide(u"\u0416\u0438\u0437\u043D\u044C.ppt"), u"?????.ppt");
  EXPECT_EQ(AnsiSafeWide(u"r\u00E9sum\u00E9 \u2122"), u"r\u00E9sum\u00E9 \u2122");
}

}  // namespace

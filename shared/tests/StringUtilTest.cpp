#include "shared/StringUtil.h"

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(StringUtil, ReplaceAll) {
  struct Row {
    std::string text, search, replacement, result;
  } rows[] = {
      {"a/b/c", "/", "\\", "a\\b\\c"},
      {"abc", "x", "y", "abc"},
      {"aaaa", "aa", "a", "a"},         // searched again from the start
      {"abc", "", "x", "abc"},          // empty search text
      {"a.b.c", ".", "..", "a..b..c"},  // replacement holds the search text
      {"", "a", "b", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ReplaceAll(r.text, r.search, r.replacement), r.result);
    EXPECT_EQ(ReplaceAllText(r.text, r.search, r.replacement), r.result);
    std::u16string wide(r.text.begin(), r.text.end());
    std::u16string ws(r.search.begin(), r.search.end()), wr(r.replacement.begin(), r.replacement.end());
    EXPECT_EQ(ReplaceAll(wide, ws, wr), std::u16string(r.result.begin(), r.result.end()));
  }
}

TEST(StringUtil, Compare) {
  EXPECT_EQ(CompareText("abc", "abc"), 0);
  EXPECT_LT(CompareText("abc", "abd"), 0);
  EXPECT_GT(CompareText("abcd", "abc"), 0);
  EXPECT_NE(CompareText("ABC", "abc"), 0);
  EXPECT_EQ(CompareTextNoCase("ABC", "abc"), 0);
  EXPECT_EQ(CompareTextNoCase("\xC9T\xC9", "\xE9t\xE9"), 0);  // Windows-1252 letters
  EXPECT_EQ(CompareTextNoCase(nullptr, ""), 0);
  // In code page 932 the trail byte 0x5C of a two-byte character is not a
  // backslash, and the trail byte 0x41 is not folded with "a".
  int saved = platform::codepage::ActiveCodePage();
  platform::codepage::SetActiveCodePage(932);
  EXPECT_NE(CompareTextNoCase("\x83\x41", "\x83\x61"), 0);
  EXPECT_LT(CompareText("\x83\x41", "\x83\x42"), 0);
  platform::codepage::SetActiveCodePage(saved);
}

TEST(StringUtil, Affixes) {
  EXPECT_TRUE(EndsWithNoCase("Folder\\", "\\"));
  EXPECT_FALSE(EndsWithNoCase("\\Folder", "\\"));
  EXPECT_TRUE(StartsWithNoCase("Folder", "FOL"));
  EXPECT_FALSE(StartsWithNoCase("Fo", "FOL"));
  EXPECT_FALSE(EndsWithNoCase("Fo", "xFo"));
  EXPECT_TRUE(EndsWithNoCase("name.PPT", ".ppt"));
  EXPECT_TRUE(StartsWithNoCase("", ""));
}

TEST(StringUtil, NumberToText) {
  struct Row {
    int32_t value;
    int base, width;
    char fill;
    const char* text;
  } rows[] = {
      {7, 10, 3, '0', "007"},       {255, 16, -1, ' ', "ff"}, {8, 8, 4, ' ', "  10"},
      {12345, 10, 3, '0', "12345"}, {-5, 10, -1, '0', "-5"},  {-1, 16, -1, '0', "ffffffff"},
      {42, 7, -1, '0', "42"},
  };
  for (const Row& r : rows) EXPECT_EQ(NumberToText(r.value, r.base, r.width, r.fill), r.text);
}

TEST(StringUtil, Urls) {
  EXPECT_EQ(CombineUrl("lessons/a/", "/b.html"), "lessons/a/b.html");
  EXPECT_EQ(CombineUrl("lessons/a", "b.html"), "lessons/a/b.html");
  EXPECT_EQ(CombineUrl("", "b.html"), "/b.html");
  EXPECT_EQ(StripUrlQueryAndFragment("page.html?x=1#top"), "page.html");
  EXPECT_EQ(StripUrlQueryAndFragment("page.html#top?x"), "page.html");
  EXPECT_EQ(CutAtFirstDot("name.tar.gz"), "name");
  EXPECT_EQ(CutAtFirstDot("name"), "name");
}

TEST(StringUtil, BuildDate) {
  EXPECT_EQ(BuildDateTextFrom("Apr 11 2007"), "20070411");
  EXPECT_EQ(BuildDateTextFrom("Dec  1 2026"), "20261201");  // the compiler pads a one-digit day
  EXPECT_EQ(BuildDateTextFrom("xyz 5 2001"), "20010105");
  std::string today = GetBuildDateText();
  ASSERT_EQ(today.size(), 8u);
  EXPECT_EQ(today.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace

TEST(StringUtil, XmlEscapes) {
  const std::u16string text = u"a&b<c>d\"e'f\tg\x01h\vi\uFFFF\u00e9\u4e2d";
  // Element text and attributes alike: the five entities; what XML 1.0 cannot
  // hold is left out, a vertical tab (a line break in a paragraph) becomes a
  // line feed; accents and CJK stay.
  EXPECT_EQ(XmlEscapeStandard(text), u"a&amp;b&lt;c&gt;d&quot;e&apos;f\tgh\ni\u00e9\u4e2d");
  // A double-quoted attribute: the apostrophe stays, the controls XML holds
  // become references so that no parser folds them into blanks.
  EXPECT_EQ(XmlAttributeEscape(text), u"a&amp;b&lt;c&gt;d&quot;e'f&#9;gh&#10;i\u00e9\u4e2d");
}

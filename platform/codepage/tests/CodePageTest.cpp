#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

namespace cp = platform::codepage;

namespace {

struct Row {
  int codePage;
  std::string bytes;
  std::u16string text;
};

// Each row must convert both ways.
const Row kRows[] = {
    {1252, "caf\xE9", u"caf\u00E9"},
    {1252, "\x80\x99\x92\x9F", u"\u20AC\u2122\u2019\u0178"},
    {1252, "\x81\x8D", u"\u0081\u008D"},  // unassigned bytes keep their value, as on Windows
    {1250, "\x8A\xE8", u"\u0160\u010D"},
    {1251, "\xCF\xF0\xE8", u"\u041F\u0440\u0438"},
    {1253, "\xC1\xE1", u"\u0391\u03B1"},
    {1254, "\xD0\xFD", u"\u011E\u0131"},
    {1255, "\xF9\xEC", u"\u05E9\u05DC"},
    {1256, "\xC7", u"\u0627"},
    {1257, "\xC0", u"\u0104"},
    {1258, "\xC3", u"\u0102"},
    {874, "\xA1", u"\u0E01"},
    {932, "\x82\xA0\xB1", u"\u3042\uFF71"},  // hiragana a, half-width katakana a
    {936, "\xD6\xD0", u"\u4E2D"},
    {949, "\xC7\xD1", u"\uD55C"},
    {950, "\xA4\xA4", u"\u4E2D"},
};

TEST(CodePage, ConvertsBothWays) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.codePage);
    EXPECT_EQ(cp::ToUtf16(r.bytes, r.codePage), r.text);
    bool lossy = true;
    EXPECT_EQ(cp::FromUtf16(r.text, r.codePage, &lossy), r.bytes);
    EXPECT_FALSE(lossy);
  }
}

TEST(CodePage, UnmappableBecomesQuestionMark) {
  bool lossy = false;
  EXPECT_EQ(cp::FromUtf16(u"a\u4E2Db", 1252, &lossy), "a?b");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(cp::FromUtf16(u"\u0416", 1250), "?");
  // A lead byte at the end of the text, and a pair the code page lacks.
  EXPECT_EQ(cp::ToUtf16("a\x82", 932), u"a?");
  EXPECT_EQ(cp::ToUtf16("\x81\xFF", 936), u"?");
}

TEST(CodePage, LeadBytes) {
  EXPECT_TRUE(cp::IsLeadByte(932, 0x82));
  EXPECT_FALSE(cp::IsLeadByte(932, 0xB1));
  EXPECT_FALSE(cp::IsLeadByte(1252, 0x82));
  EXPECT_TRUE(cp::IsDoubleByte(950));
  EXPECT_FALSE(cp::IsDoubleByte(874));
}

TEST(CodePage, ActiveCodePageCanBeSet) {
  int saved = cp::ActiveCodePage();
  cp::SetActiveCodePage(1251);
  EXPECT_EQ(cp::ToUtf16("\xCF"), u"\u041F");
  cp::SetActiveCodePage(12345);  // not supported: back to 1252
  EXPECT_EQ(cp::ActiveCodePage(), 1252);
  cp::SetActiveCodePage(saved);
}

TEST(CodePage, Utf8) {
  struct U {
    std::string utf8;
    std::u16string text;
  } rows[] = {
      {"a\xC3\xA9\xE2\x82\xAC", u"a\u00E9\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (auto& r : rows) {
    EXPECT_EQ(cp::Utf8ToUtf16(r.utf8), r.text);
    EXPECT_EQ(cp::Utf16ToUtf8(r.text), r.utf8);
  }
  // Broken input: a cut sequence, an overlong form, a lone surrogate.
  EXPECT_EQ(cp::Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");
  EXPECT_EQ(cp::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
  EXPECT_EQ(cp::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(CodePage, WellFormedUtf8) {
  const std::pair<std::string, bool> rows[] = {
      {"", true},
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},       // U+10FFFF, the last
      {"\xF4\x90\x80\x80", false},      // beyond it
      {"caf\xE9", false},               // a code page byte
      {"\xE2\x82", false},              // cut short at the end
      {"\xE2\x82\x41", false},          // a continuation that is not one
      {"\xC0\xAF", false},              // overlong
      {"\xE0\x80\xAF", false},          // overlong in three bytes
      {"\xED\xA0\x80", false},          // a surrogate
      {"\x80", false},                  // a continuation alone
      {"\xF8\x88\x80\x80\x80", false},  // five bytes
  };
  for (const auto& [bytes, wellFormed] : rows) EXPECT_EQ(cp::IsUtf8(bytes), wellFormed) << bytes;
}

}  // namespace

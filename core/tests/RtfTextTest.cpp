#include <gtest/gtest.h>

#include <string>

#include "core/RtfText.h"
#include "platform/codepage/CodePage.h"

namespace {

TEST(RtfTextTest, TheTextOfTheDocumentWithoutItsMarkup) {
  platform::codepage::SetActiveCodePage(1252);
  struct Case {
    const char* rtf;
    const char16_t* text;
  } cases[] = {
      {"{\\rtf1 The agreement.}", u"The agreement."},
      // Tables of fonts, colours and styles, and optional destinations, are no text.
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue255;}"
       "{\\*\\generator Writer;}\\f0\\fs20 Terms\\par}",
       u"Terms\r\n"},
      // Bold and colour change nothing of the text; paragraphs and tabs stay.
      {"{\\rtf1 {\\b LICENCE}\\par 1.\\tab Use\\line two}", u"LICENCE\r\n1.\tUse\r\ntwo"},
      // Escapes, 8-bit characters of the code page, Unicode with its fallback.
      {"{\\rtf1 a\\{b\\}c\\\\ caf\\'e9 \\u8364?\\uc2\\u8482 TM x}", u"a{b}c\\ caf\u00e9 \u20ac\u2122 x"},
      // A field shows its result, not its instruction.
      {"{\\rtf1 See {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt http://x}}.}", u"See http://x."},
      // Cut short or unbalanced: what was read.
      {"{\\rtf1 cut \\'e", u"cut "},
      {"}}}{\\rtf1 x}}}", u"x"},
      {"\\", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(core::RtfToText(c.rtf), c.text) << c.rtf;
}

TEST(RtfTextTest, GroupsNestedBeyondTheLimitStillEndInText) {
  std::string deep(100000, '{');
  deep += "deep";
  deep += std::string(100000, '}');
  EXPECT_EQ(core::RtfToText(deep), u"deep");
}

}  // namespace

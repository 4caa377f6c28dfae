/*
 * Pins down the URL, XML, hex and quote conversions with fixed pairs of input and output, then
 * with round trips over wide ranges of characters. Most functions are tried both on UTF-16 text
 * and on 8-bit text, which is taken as Windows-1252. The trade mark sign runs through several
 * tests, because U+0099 and U+2122 share one URL form and decoding can give back only one of them.
 */
#include "shared/Encoding.h"

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

namespace {

struct Pair {
  std::u16string in;
  std::u16string out;
};

TEST(Encoding, UrlEncodeUtf8) {
  // U+0099 and U+2122 both give E2 84 A2, while U+0080 is encoded as itself, C2 80. Of the
  // surrogate pair, D83D gives ED A0 BD and DE00 gives ED B8 80. The marks - _ . ~ are escaped as
  // well.
  const Pair rows[] = {
      {u"a b", u"a%20b"},
      {u"\u00E9", u"%C3%A9"},
      {u"\u0099", u"%E2%84%A2"},
      {u"\u2122", u"%E2%84%A2"},
      {u"-_.~", u"%2D%5F%2E%7E"},
      {u"\u0080\u00FF", u"%C2%80%C3%BF"},
      {u"\u20AC", u"%E2%82%AC"},
      {u"\u0101", u"%C4%81"},
      {u"\U0001F600", u"%ED%A0%BD%ED%B8%80"},  // each half of the pair by itself
      {std::u16string(u"ab\0cd", 5), u"ab"},   // ends at a zero code unit
      {u"", u""},
  };
  for (const Pair& r : rows) EXPECT_EQ(UrlEncodeUtf8(r.in), r.out);
  // 8-bit forms: the byte 0x99 of Windows-1252 is the trade mark sign.
  EXPECT_EQ(UrlEncodeUtf8("caf\xE9 \x99"), "caf%C3%A9%20%E2%84%A2");
  // The cast picks the 8-bit overload; a null pointer counts as empty text.
  EXPECT_EQ(UrlEncodeUtf8(static_cast<const char*>(nullptr)), "");
}

TEST(Encoding, UrlDecodeUtf8) {
  // Incomplete escapes such as "%4" stay as they are, and "+" is not turned into a space. For a
  // lone lead byte, 0xE9 & 0x7F is 0x69; for "%C3%41", 0xC3 gives 0x43, the letter C, and the A
  // follows by itself.
  const Pair rows[] = {
      {u"%C3%A9", u"\u00E9"},
      {u"%e2%82%ac", u"\u20AC"},
      {u"%E2%84%A2", u"\u0099"},
      {u"%e2%84%a2x", u"\u0099x"},
      {u"a+b", u"a+b"},
      {u"%4", u"%4"},
      {u"100%", u"100%"},
      {u"%41", u"A"},
      {u"%E9", u"\u0069"},      // a lone lead byte gives its low seven bits
      {u"%A9", u"\u0029"},      // so does a lone continuation byte
      {u"%C3%41", u"\u0043A"},  // a lead byte without its continuation
      {u"%F0%9F%98%80", u"\U0001F600"},
      {u"%F8%88%80%80%80", u"\uFFFD"},  // beyond Unicode
  };
  for (const Pair& r : rows) EXPECT_EQ(UrlDecodeUtf8(r.in), r.out) << std::string(r.in.begin(), r.in.end());
  EXPECT_EQ(UrlDecodeUtf8("caf%C3%A9"), "caf\xE9");
}

TEST(Encoding, UrlEncodeDecodeRoundTrip) {
  std::u16string all;
  // Starts at 1 because encoding ends at a zero code unit, and stops well below the surrogates.
  for (char16_t c = 1; c < 0x3000; ++c)
    if (c != 0x2122) all += c;  // the trade mark sign comes back as 0x99, its Windows-1252 byte
  // Compared inside EXPECT_TRUE, so a failure does not print two strings of more than 12,000
  // characters.
  EXPECT_TRUE(UrlDecodeUtf8(UrlEncodeUtf8(all)) == all);
  EXPECT_EQ(UrlDecodeUtf8(UrlEncodeUtf8(u"\u2122")), u"\u0099");
}

TEST(Encoding, UrlEscapeAndUnescape) {
  EXPECT_EQ(UrlEscape(u"\u00E9 b"), u"\u00E9%20b");
  EXPECT_EQ(UrlEscape(u"\u4E2D-x"), u"\u4E2D%2Dx");
  // The tab comes out as an escaped space, so this one character does not survive a round trip.
  EXPECT_EQ(UrlEscape(u"\u0099\t"), u"%E2%84%A2%20");
  // Here "+" becomes a space, unlike in UrlDecodeUtf8.
  EXPECT_EQ(UrlUnescape(u"%41%2f+"), u"A%2f ");
  // UrlUnescape gives back what UrlEscape wrote, the trade mark sign too.
  std::u16string text = u"R\u0099 a&b=c/d\u00E9";
  EXPECT_EQ(UrlUnescape(UrlEscape(text)), u"R\u0099 a&b=c/d\u00E9");
  EXPECT_EQ(UrlUnescape(u"%e2%84%a2"), u"\u0099");
}

TEST(Encoding, XmlEscape) {
  const Pair rows[] = {
      {u"a=<b>'c'", u"a&eq;&lt;b&gt;&apos;c&apos;"},
      {u"\"&\x0B", u"&quot;&amp;&#x0B;"},
      {u"\u00E9\u20AC", u"&#xe9;&#x20ac;"},
      {u"a+b", u"a+b"},
  };
  for (const Pair& r : rows) {
    EXPECT_EQ(XmlEscape(r.in), r.out);
    // The same rows are read backwards, so a row added here must be reversible.
    EXPECT_EQ(XmlUnescape(r.out), r.in);
  }
}

TEST(Encoding, XmlUnescape) {
  // "&#41;" is decimal and gives ")", "&#x41;" is hexadecimal and gives "A". 0x110000 is one past
  // the last Unicode code point, so that reference stays as text. "&amp;lt;" is unescaped once,
  // not twice.
  const Pair rows[] = {
      {u"&lt", u"&lt"},
      {u"a&b", u"a&b"},
      {u"&#41;", u")"},
      {u"&#x41;", u"A"},
      {u"&#X2122;", u"\u2122"},
      {u"&#x41", u"&#x41"},  // no ";": not a reference
      {u"&#x110000;", u"&#x110000;"},
      {u"&#;", u"&#;"},
      {u"1+1", u"1+1"},
      {u"&amp;lt;", u"&lt;"},
  };
  for (const Pair& r : rows) EXPECT_EQ(XmlUnescape(r.in), r.out);
}

TEST(Encoding, XmlRoundTripOfEveryCodeUnit) {
  std::u16string all;
  // The counter is wider than a code unit: a char16_t would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (char32_t c = 1; c <= 0xFFFF; ++c) all += static_cast<char16_t>(c);
  EXPECT_TRUE(XmlUnescape(XmlEscape(all)) == all);
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  EXPECT_EQ(XmlUnescape(XmlEscape(bytes)), bytes);
}

TEST(Encoding, CharsAboveLatin1) {
  std::u16string quotes = u"\u201Cx\u201D";
  EXPECT_TRUE(HasCharsAboveLatin1(quotes, false));
  // With the flag set the curly quotes no longer count, but the dash U+2014 below still does.
  EXPECT_FALSE(HasCharsAboveLatin1(quotes, true));
  EXPECT_TRUE(HasCharsAboveLatin1(u"\u2014", false));
  EXPECT_TRUE(HasCharsAboveLatin1(u"\u2014", true));
  EXPECT_FALSE(HasCharsAboveLatin1(u"\u00FF", false));
  // The scan ends at the zero code unit, so U+4E2D behind it is not seen.
  EXPECT_FALSE(HasCharsAboveLatin1(std::u16string(u"a\0\u4E2D", 3), false));
  EXPECT_FALSE(HasCharsAboveLatin1(std::string("\xFF\x99"), false));
  EXPECT_TRUE(IsCp1252Punctuation(0x2122));
  EXPECT_FALSE(IsCp1252Punctuation(0x201B));
}

TEST(Encoding, SmartQuotesAndLineBreaks) {
  EXPECT_EQ(FoldSmartQuotes(std::string("it\x92s")), "it's");
  // The UTF-16 form folds U+0092, the Windows-1252 byte value, and leaves the real quote U+2019
  // alone.
  EXPECT_EQ(FoldSmartQuotes(u"it\u0092s \u2019"), u"it's \u2019");
  // The literal is split because a hex escape takes every hex digit that follows: "\x0Bc" would be
  // read as one number.
  EXPECT_EQ(StripLineBreaks(std::string("a\r\nb\x0B"
                                        "c\n")),
            "abc");
  EXPECT_EQ(StripLineBreaks(u"a\r\nb\x0B"), u"ab");
}

TEST(Encoding, HexText) {
  const uint8_t bytes[] = {0x00, 0xAB, 0xFF};
  EXPECT_EQ(BytesToHexText(bytes, 3, 0), "00ABFF");
  // The last argument is the number of bytes between spaces, and 0 means no spaces. No space
  // follows the last group.
  EXPECT_EQ(BytesToHexText(bytes, 3, 1), "00 AB FF");
  const uint8_t six[] = {10, 11, 12, 13, 14, 15};
  EXPECT_EQ(BytesToHexText(six, 6, 4), "0A0B0C0D 0E0F");
  // Each code unit is written low byte first: U+0041 as 41 00, U+20AC as AC 20.
  EXPECT_EQ(Utf16TextToHexText(u"A\u20AC", 2), u"4100AC20");
}

TEST(Encoding, SmallPieces) {
  EXPECT_EQ(PercentEscapeChar(0), "%00");
  EXPECT_EQ(PercentEscapeChar(255), "%FF");
  EXPECT_EQ(HexPairValue(u'a', u'F'), 0xAF);
  const char16_t text[] = u"%4g%41";
  EXPECT_FALSE(IsPercentHexEscape(text, text + 6));
  // The second pointer is the end of the text: "%41" needs all three code units before it, so the
  // same start with an end one shorter fails.
  EXPECT_TRUE(IsPercentHexEscape(text + 3, text + 6));
  EXPECT_FALSE(IsPercentHexEscape(text + 3, text + 5));
  // The result is the number of leading one bits, at most 6: 0xC3 is 11000011 and gives 2. ASCII
  // bytes give 0, not 1, and a continuation byte gives 1.
  const int lengths[][2] = {{0x00, 0}, {0x7F, 0}, {0x80, 1}, {0xBF, 1}, {0xC3, 2},
                            {0xE2, 3}, {0xF0, 4}, {0xF8, 5}, {0xFC, 6}, {0xFF, 6}};
  for (auto& l : lengths) EXPECT_EQ(Utf8SequenceLength(static_cast<uint8_t>(l[0])), l[1]);
}

}  // namespace

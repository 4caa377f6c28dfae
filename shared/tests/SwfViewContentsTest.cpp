/*
 * Pins the byte layout that the writers produce and what the readers accept. The contents are the
 * movie string, then the swf and the picture, each led by a four-byte count with the low byte
 * first. The string has a wide and an eight-bit form, and its length field grows with the text.
 */
#include "shared/SwfViewContents.h"

#include <gtest/gtest.h>

using Bytes = std::vector<uint8_t>;

TEST(SwfViewContents, WritesTheWideArchiveStringWithEachLengthForm) {
  SwfViewContents empty;
  // The wide mark FF FE FF, a length of 0 and two zero counts make 12 bytes.
  EXPECT_EQ(WriteSwfViewContents(empty), (Bytes{0xFF, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  Bytes three;
  WriteArchiveString(three, u"a.b");
  EXPECT_EQ(three, (Bytes{0xFF, 0xFE, 0xFF, 3, 'a', 0, '.', 0, 'b', 0}));

  Bytes long300;
  WriteArchiveString(long300, std::u16string(300, u'x'));
  // 300 needs the two-byte length: 0xFF, then 0x012C low byte first. That is 6 bytes before 600 of
  // text.
  ASSERT_EQ(long300.size(), 6u + 600u);
  EXPECT_EQ(Bytes(long300.begin(), long300.begin() + 6), (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));

  Bytes huge;
  WriteArchiveString(huge, std::u16string(0xFFFE, u'y'));
  // 0xFFFE no longer goes into two bytes, so FF FF leads to a four-byte length.
  EXPECT_EQ(Bytes(huge.begin(), huge.begin() + 10),
            (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0}));
}

TEST(SwfViewContents, RoundTripsAndReadsTheEightBitForm) {
  for (size_t len : {0u, 3u, 254u, 255u, 300u, 0xFFFEu}) {
    SwfViewContents c;
    c.movie.text = std::u16string(len, u'\u00e9');
    c.swf = {'F', 'W', 'S', 6};
    c.picture = {0x89, 'P'};
    SwfViewContents back;
    ASSERT_TRUE(ReadSwfViewContents(WriteSwfViewContents(c), back)) << len;
    EXPECT_EQ(back.movie.text, c.movie.text);
    EXPECT_TRUE(back.movie.wide);
    EXPECT_EQ(back.swf, c.swf);
    EXPECT_EQ(back.picture, c.picture);
  }
  // Without the wide mark, the first byte is the length and each character takes one byte.
  const Bytes narrow = {2, 'h', 'i', 1, 0, 0, 0, 'C', 0, 0, 0, 0};
  SwfViewContents c;
  ASSERT_TRUE(ReadSwfViewContents(narrow, c));
  EXPECT_EQ(c.movie.text, u"hi");
  EXPECT_FALSE(c.movie.wide);
  EXPECT_EQ(c.swf, Bytes{'C'});
  const Bytes narrowLong = [] {
    Bytes b = {0xFF, 0x2C, 0x01};
    b.resize(3 + 300, 'z');
    return b;
  }();
  size_t pos = 0;
  ArchiveString s;
  ASSERT_TRUE(ReadArchiveString(narrowLong, pos, s));
  EXPECT_EQ(s.text.size(), 300u);
  EXPECT_EQ(pos, narrowLong.size());
  pos = 0;
  ASSERT_TRUE(ReadArchiveString(Bytes{1, 0x80}, pos, s));  // through the active code page
  EXPECT_EQ(s.text, u"\u20ac");
}

TEST(SwfViewContents, RefusesWhatDoesNotFit) {
  const Bytes cases[] = {
      {},
      {0xFF, 0xFE, 0xFF, 5, 'a', 0},               // text runs past the end
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0},  // UI32 length cut short
      {0, 0xFF, 0xFF, 0xFF, 0x7F},                 // movie count past the end
      {0, 1, 0, 0, 0, 'F'},                        // no picture count
      {0, 0, 0, 0, 0, 9, 0, 0, 0, 1},              // picture past the end
  };
  for (const Bytes& b : cases) {
    SwfViewContents c;
    EXPECT_FALSE(ReadSwfViewContents(b, c)) << b.size();
  }
  // Read from byte 1, 0xFE is a length of 254 with two bytes left. The failed read leaves pos
  // alone.
  size_t pos = 1;
  ArchiveString s;
  EXPECT_FALSE(ReadArchiveString(Bytes{0xFF, 0xFE, 0xFF, 9}, pos, s));
  EXPECT_EQ(pos, 1u);
}

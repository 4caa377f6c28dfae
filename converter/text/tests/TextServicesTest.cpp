// The measuring and picture services of static text against real fonts and
// bytes: the Liberation face that Arial resolves to, and bullet pictures.
#include <gtest/gtest.h>

#include <vector>

#include "converter/fonts/StaticTextItem.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Shape.h"
#include "converter/swf/SwfTag.h"
#include "converter/text/StaticTextLayout.h"
#include "converter/text/TextMeasurer.h"
#include "platform/base/ByteOrder.h"
#include "platform/gdi/Font.h"

using platform::base::Put16;
using platform::base::Put32;

namespace {

FontSpec Arial(int16_t points) {
  FontSpec s;
  s.faceName = "Arial", s.faceNameW = u"Arial";
  s.height = points;
  return s;
}

bool ArialIsLiberationSans() {
  platform::gdi::LogFont lf;
  lf.faceName = u"Arial";
  auto font = platform::gdi::Font::Create(lf);
  return font && font->FilePath() == "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
}

// Liberation Sans (em 2048): "X" advance 1366 with its top at 1409.
TEST(StaticTextMeasure, LiberationSansEndToEnd) {
  ASSERT_TRUE(ArialIsLiberationSans()) << "Arial must resolve to fonts-liberation's Liberation Sans";
  StaticTextItem x, xx;
  x.font = std::make_unique<FontSpec>(Arial(18));
  x.text = u"X";
  xx = x;
  xx.text = u"XX";
  Shape::SetStaticStrWH(&x, 0);
  Shape::SetStaticStrWH(&xx, 0);
  EXPECT_NEAR(x.height, 18 * 2818 * kTwipsPerPointPerEm4096, 1e-6);
  // The box of a text reaches from the pen's start to the end of the last
  // advance: two advances of 2732 at em 4096.
  EXPECT_NEAR(xx.width, 18 * 2 * 2732 * kTwipsPerPointPerEm4096, 1e-6);
  EXPECT_EQ(x.font->height, 18);  // kept

  // The layout with the installed fonts: a narrow box wraps two words.
  TextLayoutInput in;
  in.text = u"Hello world";
  in.rectRight = 1500;
  in.rectBottom = 1000;
  TextLayout l = LayOutStaticText(in);
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_EQ(l.pieces.back().line, 2);
  EXPECT_GT(l.pieces.front().width, 0);
  EXPECT_EQ(l.pieces.front().font->faceNameW, u"Arial");
}

TEST(StaticTextMeasure, GlyphOfOneCharacter) {
  FontSpec spec = Arial(12);
  int16_t advance = 0;
  Shape::GetGDIInfo('X', spec, advance, nullptr, 1);
  EXPECT_EQ(advance, 683);  // 1366 at em 2048, halved
}

TEST(StaticTextServices, SchemeIndexOfAColourValue) {
  EXPECT_EQ(PPTColor::SchemeIndex(0x03000000), 3);
  EXPECT_EQ(PPTColor::SchemeIndex(0x08000005), 5);
  EXPECT_EQ(PPTColor::SchemeIndex(0xFE0000FF), 0xFF);
}

std::vector<uint8_t> Entity(uint16_t instance, uint16_t type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> b = {0, 0};
  Put16(b, uint16_t(instance << 4));
  Put16(b, type);
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

TEST(BulletPictureBits, LoadsADibAndRefusesShortOrOversizedPictures) {
  // A 2 x 2 24-bit DIB: 16-byte id, tag byte, BITMAPINFOHEADER, two rows of 8 bytes.
  std::vector<uint8_t> dib(17, 0);
  std::vector<uint8_t> header = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  header.resize(40, 0);
  dib.insert(dib.end(), header.begin(), header.end());
  dib.insert(dib.end(), 16, 0x80);
  auto bytes = Entity(0x7A8, 0xF01F, dib);
  BulletPicture bullet(0, 0, bytes);
  std::unique_ptr<SwfTag> bitmap;
  EXPECT_EQ(Shape::SetBulletPictureBits(bullet, bytes.data(), bytes.size(), nullptr, bitmap), 0x8F00);
  EXPECT_TRUE(bullet.loaded);
  EXPECT_EQ(bullet.pixelWidth, 2);
  EXPECT_EQ(bullet.pixelHeight, 2);
  EXPECT_TRUE(bitmap);

  // Shorter than its headers.
  BulletPicture shortOne(0, 0, {});
  std::unique_ptr<SwfTag> none;
  std::vector<uint8_t> tiny = {0, 0, 0x80};
  EXPECT_EQ(Shape::SetBulletPictureBits(shortOne, tiny.data(), tiny.size(), nullptr, none), 0xFFFF);
  EXPECT_FALSE(shortOne.loaded);
  EXPECT_FALSE(none);

  // A metafile whose header claims more than the inflate cap.
  std::vector<uint8_t> emf(16 + 34, 0);
  emf[16] = 0, emf[17] = 0, emf[18] = 0, emf[19] = 0x10;  // 256 MB uncompressed
  auto big = Entity(0x3D4, 0xF01A, emf);
  EXPECT_EQ(Shape::SetBulletPictureBits(shortOne, big.data(), big.size(), nullptr, none), 0xFFFF);
  EXPECT_FALSE(none);
}

}  // namespace

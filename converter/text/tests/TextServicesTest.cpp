// The measuring and picture services of static text against real fonts and
// bytes: the Liberation face that Arial resolves to, and bullet pictures.
#include <gtest/gtest.h>

#include <vector>

#include "converter/fonts/StaticTextItem.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Shape.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/TextModel.h"
#include "converter/swf/SwfTag.h"
#include "converter/text/BulletPictures.h"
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

// Liberation Sans (em 2048): "X" advance 1366 with its top at 1409, the
// face's descent (usWinDescent) 434.
TEST(StaticTextMeasure, LiberationSansEndToEnd) {
  ASSERT_TRUE(ArialIsLiberationSans()) << "Arial must resolve to fonts-liberation's Liberation Sans";
  StaticTextItem x, xx;
  x.font = std::make_unique<FontSpec>(Arial(18));
  x.text = u"X";
  xx = x;
  xx.text = u"XX";
  SetStaticStrWH(&x, 0);
  SetStaticStrWH(&xx, 0);
  const double twipsPerUnit = 18 * 200.0 / 9 / 2048;
  // From the face's descent below the baseline to the top of "X" (the
  // glyphs are outlined at an em of 1024, so to half a unit).
  EXPECT_NEAR(x.descent, 434 * twipsPerUnit, 0.5);
  EXPECT_NEAR(x.height, (1409 + 434) * twipsPerUnit, 1.0);
  // The advances the glyphs are drawn with: two of 683 at em 1024.
  EXPECT_NEAR(xx.width, 18 * 2 * 683 * 4 * kTwipsPerPointPerEm4096, 1e-6);
  // Ink above "X" does not make a piece taller: "(" and "É" reach higher.
  StaticTextItem tall = x;
  tall.text = u"(\u00C9)";
  SetStaticStrWH(&tall, 0);
  EXPECT_DOUBLE_EQ(tall.height, x.height);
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

// Runs of three faces and sizes on one line, measured and drawn with the
// installed fonts: one baseline, and every piece starts where the advances
// of the one before it end.
TEST(StaticTextMeasure, MixedRunsShareOneBaselineAndLeaveNoGaps) {
  ASSERT_TRUE(ArialIsLiberationSans()) << "Arial must resolve to fonts-liberation's Liberation Sans";
  Font::ResetFontIdCounter(0);
  List fonts;
  fonts.Add(std::make_unique<Font>(u"Arial", 0, 0, 0, 0x22));
  fonts.Add(std::make_unique<Font>(u"Times New Roman", 0, 0, 0, 0x12));
  fonts.Add(std::make_unique<Font>(u"Courier New", 0, 0, 0, 0x31));
  PPTCharSheet chars{1};
  PPTParaSheet paras{1};
  for (int i = 0; i < kStyleLevels; ++i) {
    chars.Level(i).size = 18;
    chars.Level(i).color = 0xFE000000;
    paras.Level(i) = ParaLevel{};
    paras.Level(i).bulletFlags = 0;
  }
  const std::u16string text = u"Mandating (alternative) fuels";
  TextBox box{text, 1, 0};
  auto style = std::make_unique<SpecialTextStyle>();
  style->ParaRuns().Add(std::make_unique<ParaRun>(uint32_t(text.size() + 1), 0));
  // "Mandating " in Arial 18, "(alternative) " in Times 32, "fuels" in Courier 12.
  style->CharRuns().Add(std::make_unique<CharRun>(10, 0, 0, 0xFFFF, 0xFFFF, 18, 0xFFFFFFFF, 0, 0xFFFF));
  style->CharRuns().Add(std::make_unique<CharRun>(14, 0, 1, 0xFFFF, 0xFFFF, 32, 0xFFFFFFFF, 0, 0xFFFF));
  style->CharRuns().Add(std::make_unique<CharRun>(6, 0, 2, 0xFFFF, 0xFFFF, 12, 0xFFFFFFFF, 0, 0xFFFF));
  box.SetStyle(std::move(style));
  TextLayoutInput in;
  in.text = text;
  in.textBox = &box;
  in.chars = &chars;
  in.paras = &paras;
  in.fonts = &fonts;
  in.rectRight = 20000;
  in.rectBottom = 3000;
  TextLayout l = LayOutStaticText(in);
  std::vector<const StaticTextItem*> pieces;
  for (const StaticTextItem& p : l.pieces)
    if (!p.text.empty() && p.text != u" ") pieces.push_back(&p);
  ASSERT_EQ(pieces.size(), 3u);
  const double baseline = pieces[0]->y + pieces[0]->height - pieces[0]->descent;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const StaticTextItem& p = *pieces[i];
    EXPECT_NEAR(p.y + p.height - p.descent, baseline, 1.0) << "piece " << i;
    // The width is what the glyphs advance by when drawn at the piece's
    // size in twips (em 1024, as the shared fonts hold them).
    double drawn = 0;
    for (char16_t c : p.text) {
      FontSpec spec = *p.font;
      int16_t advance = 0;
      GetGDIInfo(c < 0x20 ? u' ' : c, spec, advance, nullptr, 1);
      drawn += advance;
    }
    EXPECT_NEAR(p.width, drawn * p.font->height * 200.0 / 9 / 1024, 0.01) << "piece " << i;
    if (i + 1 < pieces.size() && pieces[i + 1]->line == p.line)
      EXPECT_NEAR(pieces[i + 1]->x, p.x + p.width, 1e-6) << "piece " << i;
  }
  // The faces are the deck's, through their metric-compatible substitutes.
  EXPECT_EQ(pieces[0]->font->faceNameW, u"Arial");
  EXPECT_EQ(pieces[1]->font->faceNameW, u"Times New Roman");
  EXPECT_EQ(pieces.back()->font->faceNameW, u"Courier New");
  Font::ResetFontIdCounter(0);
}

TEST(StaticTextMeasure, GlyphOfOneCharacter) {
  FontSpec spec = Arial(12);
  int16_t advance = 0;
  GetGDIInfo('X', spec, advance, nullptr, 1);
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
  EXPECT_EQ(SetBulletPictureBits(bullet, bytes.data(), bytes.size(), nullptr, bitmap), 0x8F00);
  EXPECT_TRUE(bullet.loaded);
  EXPECT_EQ(bullet.pixelWidth, 2);
  EXPECT_EQ(bullet.pixelHeight, 2);
  EXPECT_TRUE(bitmap);

  // Shorter than its headers.
  BulletPicture shortOne(0, 0, {});
  std::unique_ptr<SwfTag> none;
  std::vector<uint8_t> tiny = {0, 0, 0x80};
  EXPECT_EQ(SetBulletPictureBits(shortOne, tiny.data(), tiny.size(), nullptr, none), 0xFFFF);
  EXPECT_FALSE(shortOne.loaded);
  EXPECT_FALSE(none);

  // A metafile whose header claims more than the inflate cap.
  std::vector<uint8_t> emf(16 + 34, 0);
  emf[16] = 0, emf[17] = 0, emf[18] = 0, emf[19] = 0x10;  // 256 MB uncompressed
  auto big = Entity(0x3D4, 0xF01A, emf);
  EXPECT_EQ(SetBulletPictureBits(shortOne, big.data(), big.size(), nullptr, none), 0xFFFF);
  EXPECT_FALSE(none);
}

}  // namespace

// The static text layout on a font of fixed advances: every character is
// half an em wide (10 twips per point) and every piece one em high (20
// twips per point), so widths and positions are known in advance.
#include "converter/text/StaticTextLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "converter/reader/DocumentRecords.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/TextModel.h"

namespace {

class FixedAdvances : public TextMeasurer {
public:
  TextSize Measure(const FontSpec& spec, std::u16string_view text) const override {
    return TextSize{double(text.size()) * spec.height * 10, spec.height * 20.0};
  }
  bool Covers(const FontSpec&, char16_t) const override { return true; }
};

struct Fixture {
  FixedAdvances measurer;
  PPTCharSheet chars{1};
  PPTParaSheet paras{1};
  TextBox box{u"", 1, 0};
  TextLayoutInput in;

  Fixture(std::u16string text, double width, int size = 10) {
    for (int i = 0; i < kStyleLevels; ++i) {
      chars.Level(i).size = uint16_t(size);
      chars.Level(i).color = 0xFE000000;
      paras.Level(i) = ParaLevel{};
      paras.Level(i).bulletFlags = 0;
    }
    box.SetText(text);
    in.text = std::move(text);
    in.textBox = &box;
    in.chars = &chars;
    in.paras = &paras;
    in.rectRight = width;
    in.rectBottom = 2000;
    in.measurer = &measurer;
  }
  // One paragraph run and one character run over the whole text.
  ParaRun& Runs(int16_t script = 0, uint16_t size = 0xFFFF) {
    auto style = std::make_unique<SpecialTextStyle>();
    auto* para = style->ParaRuns().Add(std::make_unique<ParaRun>(uint32_t(in.text.size() + 1), 0));
    style->CharRuns().Add(std::make_unique<CharRun>(int32_t(in.text.size() + 1), 0, 0xFFFF, 0xFFFF, 0xFFFF,
                                                    size, 0xFFFFFFFF, script, 0xFFFF));
    box.SetStyle(std::move(style));
    return *para;
  }
  TextLayout Run() const { return LayOutStaticText(in); }
};

std::vector<std::u16string> Texts(const TextLayout& l) {
  std::vector<std::u16string> out;
  for (const auto& p : l.pieces) out.push_back(p.text);
  return out;
}

TEST(StaticTextLayout, TwoWordsWrapWithTheBlankOnTheFirstLine) {
  Fixture f(u"aaaa bbbb", 700);
  TextLayout l = f.Run();
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(Texts(l), (std::vector<std::u16string>{u"aaaa ", u"bbbb"}));
  const auto& second = *std::next(l.pieces.begin());
  EXPECT_EQ(second.line, 2);
  EXPECT_EQ(second.x, 0);
  EXPECT_EQ(l.lines[0].width, 400);  // without the blank
  EXPECT_EQ(l.lines[0].wrapped, 1);
}

// A word that fits but for its trailing blank stays whole on its line: the
// blank is not cut off onto a line of its own (an empty line in the text).
TEST(StaticTextLayout, ABlankPastTheRightEdgeStaysOnItsLine) {
  Fixture f(u"aa bbbb \rcc", 700);
  TextLayout l = f.Run();
  ASSERT_EQ(l.lines.size(), 2u);
  for (const auto& p : l.pieces) EXPECT_EQ(p.line, p.text == u"cc" ? 2 : 1) << std::string(p.text.begin(), p.text.end());
}

TEST(StaticTextLayout, WordWiderThanTheBoxIsCutCharacterByCharacter) {
  Fixture f(u"abcdefghij", 450);
  TextLayout l = f.Run();
  EXPECT_EQ(Texts(l), (std::vector<std::u16string>{u"abcd", u"efgh", u"ij"}));
  ASSERT_EQ(l.lines.size(), 3u);
  for (const auto& p : l.pieces) EXPECT_EQ(p.x, 0);
  // A box narrower than one character keeps one character a line.
  Fixture g(u"abc", 50);
  EXPECT_EQ(Texts(g.Run()), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST(StaticTextLayout, WithoutWrappingALongLineStaysAndShiftsByHalfTheOverflow) {
  for (int anchor : {0, 1, 2}) {
    Fixture f(u"aaaa bbbb", 700);
    f.in.wrap = 2;
    f.in.anchor = anchor;
    TextLayout l = f.Run();
    EXPECT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.maxLineWidth, 900);
    EXPECT_EQ(l.shiftX, -100) << anchor;
  }
}

TEST(StaticTextLayout, VerticalTabBreaksTheLineInsideTheParagraph) {
  Fixture f(u"ab\vcd\rx", 5000);
  ParaRun& run = f.Runs();
  run.aBulletFlag = 1;
  run.aBulletChar = '*';
  run.aUpperDistance = 50;  // space before, percent
  TextLayout l = f.Run();
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_EQ(l.lines[0].paragraphNumber, 1);
  EXPECT_EQ(l.lines[1].paragraphNumber, 1);
  EXPECT_EQ(l.lines[0].wrapped, 0);
  ASSERT_TRUE(l.lines[0].bullet);
  EXPECT_FALSE(l.lines[1].bullet);
  EXPECT_TRUE(l.lines[2].bullet);
  // Line 2 follows line 1 by the line advance alone; line 3 adds the
  // space before the paragraph. At 10 points the line value is 222 twips
  // (advance 266) and 50 percent before is 111 (advance 133).
  auto y = [&](size_t line) {
    for (const auto& p : l.pieces)
      if (p.line == line + 1) return p.y;
    return -1.0;
  };
  EXPECT_EQ(y(1) - y(0), 266);
  EXPECT_EQ(y(2) - y(1), 266 + 133);
}

TEST(StaticTextLayout, NumberedParagraphsCountOnOverAnEmptyOne) {
  Fixture f(u"a\r\rb\rc", 5000);
  BulletInfo numbered;
  numbered.hasAutoNumber = 1;
  numbered.scheme = 3;
  numbered.startNumber = 1;
  f.paras.Level(0).bulletInfo = &numbered;
  f.Runs().aBulletFlag = 1;
  TextLayout l = f.Run();
  std::vector<std::u16string> numbers;
  for (const auto& line : l.lines)
    if (line.bullet) numbers.push_back(line.bullet->text);
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_EQ(numbers[0], u"1.");
  EXPECT_EQ(numbers[2], u"2.");
  EXPECT_EQ(numbers[3], u"3.");
  EXPECT_TRUE(l.lines[0].flags & 4);
}

TEST(StaticTextLayout, SubscriptIsSmallerAndMovedDown) {
  Fixture f(u"x", 5000, 12);
  f.Runs(-25);
  TextLayout l = f.Run();
  const auto& p = l.pieces.front();
  EXPECT_EQ(p.font->height, 8);
  EXPECT_EQ(p.font->script, -25);
  // Line value 8 pt x 100 % = 177 twips; the box's top sits one line value
  // below the area's top less the piece's height, then moves down.
  const int16_t line = l.lines[0].lineSpacing;
  EXPECT_EQ(line, int16_t(8 * 100 * 2 / 9.0));
  EXPECT_NEAR(p.y, line - 160 + 25 * 8 / 3.0, 1e-9);
}

TEST(StaticTextLayout, RightTabStopEndsTheFollowingText) {
  Fixture f(u"\tabc", 8000);
  auto ruler = std::make_unique<TextRuler>();
  ruler->tabStops.push_back(TabStop{1152, 2});
  ruler->tabCount = 1;
  f.box.SetRuler(std::move(ruler));
  TextLayout l = f.Run();
  ASSERT_EQ(l.tabs.size() > 1, true);
  EXPECT_NEAR(l.tabs[1].position, 3200, 1e-9);
  const auto& abc = l.pieces.back();
  EXPECT_EQ(abc.text, u"abc");
  EXPECT_NEAR(abc.x + abc.width, 3200, 1e-9);
  EXPECT_EQ(l.pieces.front().text, u" ");  // the tab is shown as a blank
}

// A first line without bullet that starts at the bullet offset: its tab
// sends the text to the text offset, and the line breaks where the text
// stands there, not where the tab stop beyond it would put it.
TEST(StaticTextLayout, HangingTabBreaksTheLineWhereItsTextIsDrawn) {
  Fixture f(u"\taaaa bbbb", 2000);
  f.paras.Level(0).textOffset = 100;  // 277.8 twips; the first stop lies at 1600
  TextLayout l = f.Run();
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_NEAR(l.pieces.back().x, 100 * 25 / 9.0 + 500, 1e-6);
  EXPECT_EQ(l.pieces.back().line, 1);
}

TEST(StaticTextLayout, LineSpacingInPercentAndInMasterUnits) {
  struct Row {
    uint16_t spacing;
    int16_t value;
    double advance;
  };
  for (Row r : {Row{100, 400, 480}, Row{uint16_t(-576), 1333, 1599}}) {
    Fixture f(u"a\rb", 5000, 18);
    f.paras.Level(0).lineSpacing = r.spacing;
    TextLayout l = f.Run();
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.lines[0].lineSpacing, r.value);
    EXPECT_EQ(l.pieces.back().y - l.pieces.front().y, r.advance) << r.spacing;
  }
}

TEST(StaticTextLayout, MiddleAnchoringCentresTheBlock) {
  Fixture f(u"a", 5000, 18);
  f.in.anchor = 1;
  TextLayout l = f.Run();
  EXPECT_NEAR(l.textHeight, 480, 1e-9);  // 1.2 line values
  EXPECT_EQ(l.shiftY, 760);
  f.in.anchor = 2;
  EXPECT_EQ(f.Run().shiftY, 1520);
}

TEST(StaticTextLayout, JapaneseFullStopNeverStartsALine) {
  // Three characters fill the line; the full stop stays at its end.
  Fixture f(u"\u3042\u3044\u3046\u3002\u3048", 300);
  f.in.defaultLanguage = 0x0411;
  TextLayout l = f.Run();
  ASSERT_EQ(l.pieces.size(), 5u);
  auto it = l.pieces.begin();
  std::advance(it, 3);
  EXPECT_EQ(it->text, u"\u3002");
  EXPECT_EQ(it->line, 1);
  EXPECT_EQ(std::next(it)->line, 2);
  // Without the language the stop wraps like any character.
  Fixture g(u"\u3042\u3044\u3046\u3002\u3048", 300);
  TextLayout m = g.Run();
  EXPECT_EQ(std::next(m.pieces.begin(), 3)->line, 2);
}

// Bold, italic and underline: a run read from the file gives the flags its
// mask names and takes the rest from its level (a level the master sets
// italic keeps italic text italic), whatever its style word holds beyond
// the mask; a run made without a record turns the level's flags over.
TEST(StaticTextLayout, RunFlagsOverrideTheLevelWhereTheirMaskGivesThem) {
  struct {
    uint16_t level, flags, mask;
    bool read;
    int weight;
    bool italic, underline;
  } cases[] = {
      {2, 2, 2, true, 400, true, false},      // italic given on an italic level stays italic
      {2, 0, 2, true, 400, false, false},     // italic given off turns it off
      {2, 1, 1, true, 700, true, false},      // bold given, italic from the level
      {4, 0, 0x17, true, 400, false, false},  // everything given off
      {5, 0, 0, true, 700, false, true},      // nothing given: the level's
      {1, 0x401, 0, true, 700, false, false},  // bits beyond the mask say nothing: a bold level
      {0, 0x401, 0, true, 400, false, false},  // stays bold, a regular one regular
      {2, 2, 0, false, 400, false, false},     // no record: turned over
  };
  for (const auto& c : cases) {
    Fixture f(u"ab", 50000);
    f.chars.Level(0).flags = c.level;
    auto style = std::make_unique<SpecialTextStyle>();
    style->ParaRuns().Add(std::make_unique<ParaRun>(3u, 0));
    auto* run = style->CharRuns().Add(
        std::make_unique<CharRun>(3, c.flags, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0, 0xFFFF));
    static_cast<CharRun*>(run)->aCharUIBMask = c.mask;
    static_cast<CharRun*>(run)->aCharUIBRead = c.read;
    f.box.SetStyle(std::move(style));
    TextLayout l = f.Run();
    ASSERT_FALSE(l.pieces.empty());
    const FontSpec& font = *l.pieces.front().font;
    EXPECT_EQ(font.weight, c.weight) << c.level << " " << c.flags << " " << c.mask;
    EXPECT_EQ(font.italic != 0, c.italic) << c.level << " " << c.flags << " " << c.mask;
    EXPECT_EQ(font.underline != 0, c.underline) << c.level << " " << c.flags << " " << c.mask;
  }
}

// Runs set in a symbol face show the characters the face draws there, in
// a face that has them; the text around them and the offsets stay.
TEST(StaticTextLayout, SymbolRunsBecomeUnicodeInAFaceThatHasThem) {
  Font::ResetFontIdCounter(0);
  auto fonts = std::make_unique<List>();
  fonts->Add(std::make_unique<Font>(u"Arial", 0, 0, 0, 0));
  fonts->Add(std::make_unique<Font>(u"Wingdings", 2, 0, 0, 0));
  fonts->Add(std::make_unique<Font>(u"webdings", 2, 0, 0, 0));
  fonts->Add(std::make_unique<Font>(u"Symbol", 2, 0, 0, 0));
  fonts->Add(std::make_unique<Font>(u"Monotype Sorts", 2, 0, 0, 0));
  struct {
    uint16_t font, symbol;
    std::u16string text, shown;
  } cases[] = {
      {1, 0xFFFF, u"l\uF0FC", u"\u25CF\u2714"},  // plain and symbol-area codes
      {2, 0xFFFF, u"4", u"\u25B6"},
      {0, 3, u"\uF0B7", u"\u2022"},  // the run's symbol font
      {1, 0xFFFF, u"D", u"D"},         // a code the table lacks stays
      // A dingbat face: the Dingbats block in its order, but for the
      // characters Unicode had before it.
      {4, 0xFFFF, u"!l\u00B6\u00D5", u"\u2701\u25CF\u2776\u2192"},
  };
  for (const auto& c : cases) {
    Fixture f(u"ab" + c.text, 50000);
    f.in.fonts = fonts.get();
    auto style = std::make_unique<SpecialTextStyle>();
    style->ParaRuns().Add(std::make_unique<ParaRun>(uint32_t(f.in.text.size() + 1), 0));
    style->CharRuns().Add(std::make_unique<CharRun>(2, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0, 0xFFFF));
    style->CharRuns().Add(std::make_unique<CharRun>(int32_t(c.text.size() + 1), 0, c.font, 0xFFFF, c.symbol,
                                                    0xFFFF, 0xFFFFFFFF, 0, 0xFFFF));
    f.box.SetStyle(std::move(style));
    TextLayout l = f.Run();
    std::u16string shown;
    for (const StaticTextItem& p : l.pieces) {
      if (p.offset < 2 || p.addedSpace) continue;
      shown += p.text;
      if (c.shown != c.text) EXPECT_EQ(p.font->faceNameW, u"DejaVu Sans");
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(l.pieces.front().text, u"ab");
    EXPECT_EQ(l.pieces.front().font->faceNameW, u"Arial");
  }
  Font::ResetFontIdCounter(0);
}

TEST(StaticTextLayout, SymbolBulletsBecomeUnicodeInAFaceThatHasThem) {
  Fixture f(u"a", 5000);
  auto fonts = std::make_unique<List>();
  Font::ResetFontIdCounter(0);
  fonts->Add(std::make_unique<Font>(u"Arial", 0, 0, 0, 0));
  fonts->Add(std::make_unique<Font>(u"Wingdings", 2, 0, 0, 0));
  f.in.fonts = fonts.get();
  ParaRun& run = f.Runs();
  run.aBulletFlag = 1 | 2;
  run.aBulletFont = 1;
  run.aBulletChar = 0xF0A7;
  TextLayout l = f.Run();
  ASSERT_TRUE(l.lines[0].bullet);
  EXPECT_EQ(l.lines[0].bullet->text, u"\u25AA");
  EXPECT_EQ(l.lines[0].bullet->font->faceNameW, u"DejaVu Sans");
  Font::ResetFontIdCounter(0);
}

// A paragraph run gives the bullet flag bits its mask names; the others,
// such as the master's own bullet face, come from the level.
TEST(StaticTextLayout, BulletFlagsTheRunLeavesOutComeFromTheLevel) {
  struct {
    uint16_t runFlags, runMask, levelFlags;
    std::u16string shown;
  } cases[] = {
      {1, 1, 3, u"\u25CF"},  // "has bullet" alone: the level's face, Wingdings, draws it
      {1, 3, 3, u"l"},        // the run says the bullet has no face of its own
      {3, 0xF, 0, u"\u25CF"},  // a run made without a record gives all four
  };
  for (const auto& c : cases) {
    Fixture f(u"a", 5000);
    auto fonts = std::make_unique<List>();
    Font::ResetFontIdCounter(0);
    fonts->Add(std::make_unique<Font>(u"Arial", 0, 0, 0, 0));
    fonts->Add(std::make_unique<Font>(u"Wingdings", 2, 0, 0, 0));
    f.in.fonts = fonts.get();
    f.paras.Level(0).bulletFlags = c.levelFlags;
    f.paras.Level(0).bulletFont = 1;
    f.paras.Level(0).bulletChar = u'l';
    ParaRun& run = f.Runs();
    run.aBulletFlag = c.runFlags;
    run.aBulletFlagMask = c.runMask;
    TextLayout l = f.Run();
    ASSERT_TRUE(l.lines[0].bullet) << c.runMask;
    EXPECT_EQ(l.lines[0].bullet->text, c.shown) << c.runMask;
  }
  Font::ResetFontIdCounter(0);
}

}  // namespace

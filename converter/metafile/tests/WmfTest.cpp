// The WMF interpreter: transform, object table, shapes, masks, text and
// bitmaps, and its answer to malformed records.
#include <gtest/gtest.h>

#include "converter/base/WException.h"
#include "converter/fonts/StaticTextMeasure.h"
#include "converter/metafile/MetafileShapeServices.h"
#include "converter/metafile/MetafileVector.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/metafile/tests/MetafileTestSupport.h"

using namespace mftest;

namespace {

enum : std::uint16_t {
  kSetWindowExt = 0x020C,
  kSetWindowOrg = 0x020B,
  kScaleViewportExt = 0x0412,
  kSaveDC = 0x001E,
  kRestoreDC = 0x0127,
  kCreatePen = 0x02FA,
  kCreateBrush = 0x02FC,
  kSelectObject = 0x012D,
  kDeleteObject = 0x01F0,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kRectangle = 0x041B,
  kEllipse = 0x0418,
  kArc = 0x0817,
  kSetRop2 = 0x0104,
  kPatBlt = 0x061D,
  kTextOut = 0x0521,
  kExtTextOut = 0x0A32,
  kCreateFont = 0x02FB,
  kSetTextColor = 0x0209,
  kSetBkColor = 0x0201,
  kDibPattern = 0x0142,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
  kPolyPolygon = 0x0538,
};

// Window extent 1000 x 1000 on a 500-point frame: 10 twips a unit.
WmfWriter Scaled(int objects = 8) {
  WmfWriter w(objects);
  w.Rec(kSetWindowExt, {1000, 1000});
  return w;
}

WmfWriter& SolidBrush(WmfWriter& w, int r, int g, int b) {
  return w.Rec(kCreateBrush, {0, r | g << 8, b, 0});
}

WmfWriter& Pen(WmfWriter& w, int style, int width, int r, int g, int b) {
  return w.Rec(kCreatePen, {style, width, 0, r | g << 8, b});
}

// The placement of a shape by its character id.
const Place* PlaceOf(const Result& res, int id) {
  for (auto& p : res.places)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace

TEST(WmfTest, ExtentOneByOneScalesByTheFrame) {
  WmfWriter w;
  w.Rec(kPolygon, {3, 0, 0, 1, 0, 1, 1});
  Result res = RunWmf(w.Build());
  ASSERT_GE(res.shapes.size(), 2u);
  const Shape& s = res.shapes[0];
  ASSERT_EQ(s.records.size(), 4u);
  EXPECT_EQ(s.records[1].x, 10000);
  EXPECT_EQ(s.records[2].y, 10000);
  EXPECT_EQ(s.records[3].kind, 'l');  // closing edge back to the start
  EXPECT_EQ(s.records[3].x, -10000);
  EXPECT_EQ(s.records[3].y, -10000);
}

TEST(WmfTest, RectangleFilledAndPlacedWithClipFlagPolygonPlainly) {
  WmfWriter w = Scaled();
  SolidBrush(w, 255, 0, 0).Rec(kSelectObject, {0});
  Pen(w, 0, 0, 0, 0, 255).Rec(kSelectObject, {1});
  w.Rec(kRectangle, {200, 300, 100, 100});  // bottom, right, top, left
  w.Rec(kPolygon, {3, 0, 0, 10, 0, 10, 10});
  Result res = RunWmf(w.Build());
  ASSERT_GE(res.shapes.size(), 3u);
  const Shape& rect = res.shapes[0];
  ASSERT_EQ(rect.fills.size(), 1u);
  EXPECT_EQ(rect.fills[0].r, 255);
  ASSERT_EQ(rect.lines.size(), 1u);  // pen width 0 draws min(|sx|, |sy|) = 10 twips
  EXPECT_EQ(rect.lines[0].width, 10);
  EXPECT_EQ(rect.lines[0].b, 255);
  EXPECT_TRUE(rect.records[0].moves);
  EXPECT_EQ(rect.records[0].x, 1000);
  EXPECT_EQ(rect.records[0].y, 1000);
  EXPECT_EQ(rect.records[1].x, 2000);
  EXPECT_EQ(rect.records[2].y, 1000);
  const Place* rp = PlaceOf(res, rect.id);
  ASSERT_TRUE(rp);
  EXPECT_EQ(rp->depth, 2);
  EXPECT_TRUE(rp->hasClip);
  EXPECT_EQ(rp->clipDepth, 0);
  const Place* pp = PlaceOf(res, res.shapes[1].id);
  ASSERT_TRUE(pp);
  EXPECT_EQ(pp->depth, 3);
  EXPECT_FALSE(pp->hasClip);
  // The frame clip: depth 1, clipping everything drawn.
  const Place* clip = PlaceOf(res, res.shapes[2].id);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->depth, 1);
  EXPECT_EQ(clip->clipDepth, 3);
  EXPECT_EQ(res.shapes[2].fills[0].b, 255);
}

TEST(WmfTest, TransformRecordsAndTheirEdgeCases) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint16_t, std::vector<int>>> records;
    MetafileParams params;
    int expectMoveX, expectEdgeX;
  };
  MetafileParams cropped = Frame();
  cropped.cropLeft = 0.1f;
  std::vector<Case> cases = {
      {"plain", {{kSetWindowExt, {1000, 1000}}}, Frame(), 1000, 1000},
      {"viewport 2/1 doubles",
       {{kSetWindowExt, {1000, 1000}}, {kScaleViewportExt, {1, 1, 1, 2}}},
       Frame(),
       2000,
       2000},
      {"origin", {{kSetWindowExt, {1000, 1000}}, {kSetWindowOrg, {0, 50}}}, Frame(), 500, 1000},
      {"restore without save", {{kSetWindowExt, {1000, 1000}}, {kRestoreDC, {-1}}}, Frame(), 1000, 1000},
      {"save, change, restore",
       {{kSetWindowExt, {1000, 1000}}, {kSaveDC, {}}, {kSetWindowExt, {100, 100}}, {kRestoreDC, {-1}}},
       Frame(),
       1000,
       1000},
      // 10% cropped on the left: W = 10000 / 0.9 = 11111, shifted left by 1111.
      {"crop left", {{kSetWindowExt, {1000, 1000}}}, cropped, 0, 1111},
      {"zero extent ignored", {{kSetWindowExt, {1000, 1000}}, {kSetWindowExt, {0, 0}}}, Frame(), 1000, 1000},
      {"zero scale denominator ends the picture",
       {{kSetWindowExt, {1000, 1000}}, {0x0410, {0, 1, 0, 1}}},
       Frame(),
       -1,
       0},
  };
  for (const Case& c : cases) {
    WmfWriter w;
    for (auto& [fn, words] : c.records) {
      Bytes p;
      for (int v : words) Put16(p, v);
      w.Raw(fn, p);
    }
    w.Rec(kPolyline, {2, 100, 0, 200, 0});
    Result res = RunWmf(w.Build(), c.params);
    if (c.expectMoveX < 0) {
      EXPECT_EQ(res.shapes.size(), 1u) << c.name;  // only the frame clip
      continue;
    }
    ASSERT_GE(res.shapes.size(), 2u) << c.name;
    EXPECT_EQ(res.shapes[0].records[0].x, c.expectMoveX) << c.name;
    EXPECT_EQ(res.shapes[0].records[1].x, c.expectEdgeX) << c.name;
  }
}

TEST(WmfTest, PensAndBrushesThroughTheObjectTable) {
  WmfWriter w = Scaled(2);
  Pen(w, 5, 0, 0, 0, 0);     // entry 0: PS_NULL
  SolidBrush(w, 0, 128, 0);  // entry 1
  Pen(w, 0, 3, 0, 0, 0);     // table full: not stored
  w.Rec(kSelectObject, {0}).Rec(kSelectObject, {1}).Rec(kSelectObject, {7});
  w.Rec(kPolygon, {3, 0, 0, 10, 0, 10, 10});
  w.Rec(kPolyline, {2, 0, 0, 10, 10});
  w.Rec(kDeleteObject, {1});
  w.Rec(kPolygon, {3, 0, 0, 10, 0, 10, 10});  // the deleted brush draws as none
  Result res = RunWmf(w.Build());
  ASSERT_GE(res.shapes.size(), 4u);
  EXPECT_TRUE(res.shapes[0].lines.empty());
  ASSERT_EQ(res.shapes[0].fills.size(), 1u);
  EXPECT_EQ(res.shapes[0].fills[0].g, 128);
  EXPECT_TRUE(res.shapes[1].lines.empty()) << "a null pen draws no hairline";
  EXPECT_TRUE(res.shapes[2].fills.empty());
}

TEST(WmfTest, EllipseStartsAtTheTopWithTheQuarterCurveFactors) {
  WmfWriter w = Scaled();
  SolidBrush(w, 0, 0, 255).Rec(kSelectObject, {0});
  w.Rec(kEllipse, {300, 300, 100, 100});  // radii 100 units = 1000 twips
  Result res = RunWmf(w.Build());
  const Shape& s = res.shapes[0];
  ASSERT_EQ(s.records.size(), 9u);
  EXPECT_EQ(s.records[0].x, 2000);
  EXPECT_EQ(s.records[0].y, 1000);
  EXPECT_EQ(s.records[1].kind, 'c');
  EXPECT_EQ(s.records[1].x, 413);
  EXPECT_EQ(s.records[1].y, 0);
  EXPECT_EQ(s.records[1].ax, 293);
  EXPECT_EQ(s.records[1].ay, 293);
  EXPECT_EQ(s.records[2].x, 293);
  EXPECT_EQ(s.records[2].ay, 413);
}

TEST(WmfTest, ArcOfHalfACircleIsFourCurvesAndPiesCloseAtTheCentre) {
  WmfWriter w = Scaled();
  Pen(w, 0, 1, 0, 0, 0).Rec(kSelectObject, {0});
  // yEnd, xEnd, yStart, xStart, bottom, right, top, left: from 0 to 180 degrees.
  w.Rec(kArc, {200, 0, 200, 400, 400, 400, 0, 0});
  w.Rec(0x081A, {200, 0, 200, 400, 400, 400, 0, 0});
  Result res = RunWmf(w.Build());
  ASSERT_GE(res.shapes.size(), 3u);
  EXPECT_EQ(res.shapes[0].Edges(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(res.shapes[0].records[i].kind, 'c');
  const Shape& pie = res.shapes[1];
  EXPECT_EQ(pie.records[0].x, 2000);  // starts at the centre
  EXPECT_EQ(pie.records[1].kind, 'l');
  EXPECT_EQ(pie.records.back().kind, 'l');  // and goes back there
}

TEST(WmfTest, XorAndXorBecomesOneClipLayer) {
  WmfWriter w = Scaled();
  SolidBrush(w, 255, 0, 0);  // 0: content
  SolidBrush(w, 0, 0, 0);    // 1: mask
  w.Rec(kSelectObject, {0}).Rec(kSetRop2, {7});
  w.Rec(kRectangle, {500, 500, 0, 0});  // first content pass: skipped
  w.Rec(kSetRop2, {9}).Rec(kSelectObject, {1});
  w.Rec(kEllipse, {400, 400, 100, 100});  // into the mask
  w.Rec(kSetRop2, {7}).Rec(kSelectObject, {0});
  w.Rec(kRectangle, {500, 500, 0, 0});  // second pass: the content
  w.Rec(kSetRop2, {13});
  Result res = RunWmf(w.Build());
  // content rectangle, mask, frame clip
  ASSERT_EQ(res.shapes.size(), 3u);
  const Shape& content = res.shapes[0];
  EXPECT_EQ(content.fills[0].r, 255);
  const Shape& mask = res.shapes[1];
  EXPECT_EQ(mask.fills[0].r, 0);
  EXPECT_EQ(mask.lines[0].width, 20);
  EXPECT_EQ(mask.records[1].kind, 's');  // the ellipse's move
  EXPECT_EQ(mask.Edges(), 8);
  const Place* m = PlaceOf(res, mask.id);
  const Place* c = PlaceOf(res, content.id);
  ASSERT_TRUE(m && c);
  EXPECT_TRUE(m->hasClip);
  EXPECT_EQ(m->depth, 2);
  EXPECT_EQ(c->depth, 3);
  EXPECT_EQ(m->clipDepth, 3);
}

TEST(WmfTest, MalformedRecordsEndThePictureKeepingWhatWasDrawn) {
  WmfWriter good = Scaled();
  good.Rec(kPolyline, {2, 0, 0, 10, 10});
  Bytes base = good.Build();
  base.resize(base.size() - 6);  // without the end record
  struct Case {
    const char* name;
    Bytes tail;
  };
  std::vector<Case> cases = {
      {"size past the data", {0xFF, 0, 0, 0, 0x24, 0x03, 1, 0}},
      {"point count past the record", {5, 0, 0, 0, 0x24, 0x03, 100, 0, 0, 0}},
      {"size below the header", {1, 0, 0, 0, 0x24, 0x03}},
      {"polypolygon counts past the record", {6, 0, 0, 0, 0x38, 0x05, 9, 0, 3, 0, 3, 0}},
      {"bitmap header past the record",
       {14, 0, 0, 0, 0x41, 0x0B, 0x20, 0, 0xCC, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes b = base;
    b.insert(b.end(), c.tail.begin(), c.tail.end());
    Result res = RunWmf(b);
    ASSERT_EQ(res.shapes.size(), 2u) << c.name;  // the polyline and the frame clip
    EXPECT_EQ(res.shapes[0].Edges(), 1) << c.name;
  }
  EXPECT_EQ(RunWmf(Bytes(10, 0)).shapes.size(), 1u);  // no header: only the frame clip
}

TEST(WmfTest, FirstCharacterIdIsUsedAndTheCounterRestored) {
  ResetCharacterIDState();
  SetCharacterIDBase(100);
  WmfWriter w = Scaled();
  w.Rec(kPolyline, {2, 0, 0, 10, 10});
  MetafileParams p = Frame();
  p.firstId = 5000;
  Result res = RunWmf(w.Build(), p);
  ASSERT_FALSE(res.shapes.empty());
  EXPECT_GT(res.shapes[0].id, 5000);
  EXPECT_LT(res.sprite->GetCharacterID(), 5000);
  EXPECT_EQ(GetCharacterIDBase(), 100);
  EXPECT_EQ(CurrentCharacterID(), res.sprite->GetCharacterID());
  ResetCharacterIDState();
}

namespace {

Bytes TextOutParams(const std::string& text, int x, int y) {
  Bytes p;
  Put16(p, static_cast<int>(text.size()));
  for (char c : text) p.push_back(static_cast<std::uint8_t>(c));
  if (text.size() % 2) p.push_back(0);
  Put16(p, y), Put16(p, x);
  return p;
}

Bytes ExtTextOutParams(const std::string& text, int x, int y, int options) {
  Bytes p;
  Put16(p, y), Put16(p, x), Put16(p, static_cast<int>(text.size())), Put16(p, options);
  if (options & 6)
    for (int v : {0, 0, 50, 50}) Put16(p, v);
  for (char c : text) p.push_back(static_cast<std::uint8_t>(c));
  return p;
}

}  // namespace

// Text in a symbol face the machine lacks: its bytes are the face's codes
// (not Windows-1252 text), shown as the characters the face draws there.
TEST(WmfTest, SymbolFaceTextShowsItsSymbols) {
  WmfWriter w = Scaled();
  w.Raw(kCreateFont, WmfFont(-40, 0, 400, 2, "Wingdings")).Rec(kSelectObject, {0});
  w.Raw(kTextOut, TextOutParams("l\x9F", 100, 100));  // black circle, bullet
  w.Raw(kCreateFont, WmfFont(-40, 0, 400, 2, "Symbol")).Rec(kSelectObject, {1});
  w.Raw(kTextOut, TextOutParams("\xB7Z", 100, 300));  // bullet; Greek capital zeta on the Latin Z
  Result res = RunWmf(w.Build());
  ASSERT_EQ(res.fontInfoCodes.size(), 2u);
  EXPECT_EQ(res.fontInfoCodes[0], u"\u25CF\u2022");
  EXPECT_EQ(res.fontInfoCodes[1], u"\u2022\u0396");
  EXPECT_EQ(res.fontInfoNames[0], "Lue - DejaVu Sans");
}

TEST(WmfTest, TextInTwoCharacterSetsWithItsOwnGlyphs) {
  WmfWriter w = Scaled();
  w.Raw(kCreateFont, WmfFont(-40, 0, 700, 0, "Arial")).Rec(kSelectObject, {0});
  w.Rec(kSetTextColor, {0x00FF, 0});
  w.Raw(kTextOut, TextOutParams("Hello", 100, 100));
  w.Raw(kCreateFont, WmfFont(-40, 0, 400, 161, "Arial")).Rec(kSelectObject, {1});
  // "Γεια" in Windows-1253, after an opaque rectangle.
  w.Raw(kExtTextOut, ExtTextOutParams("\xC3\xE5\xE9\xE1", 100, 300, 2));
  Result res = RunWmf(w.Build());
  ASSERT_EQ(res.texts.size(), 2u);
  ASSERT_EQ(res.fontInfoCodes.size(), 2u);
  EXPECT_EQ(res.fontInfoCodes[0], u"Helo");  // the repeated "l" once
  EXPECT_EQ(res.fontInfoCodes[1], u"\u0393\u03B5\u03B9\u03B1");
  EXPECT_EQ(res.fontInfoNames[0], "Lue - Arial");
  EXPECT_EQ(res.fontGlyphCounts[0], 4);
  // Text height: 40 units x 10 twips; advances scaled from an em of 1024.
  EXPECT_EQ(res.texts[0].height, 400);
  EXPECT_EQ(res.texts[0].runs, std::vector<int>({5}));
  EXPECT_GT(res.texts[0].advances[0], 100);
  const Place* p = PlaceOf(res, res.texts[0].id);
  ASSERT_TRUE(p && p->hasMatrix);
  EXPECT_FALSE(p->hasClip);
  EXPECT_EQ(p->matrix.sx, 65536);
  EXPECT_EQ(p->matrix.tx, 1000);  // left-aligned at x = 100 units
  EXPECT_GT(p->matrix.ty, 1000);  // TA_TOP: moved down by the internal leading
}

TEST(WmfTest, LongTextSplitsIntoRunsOf127AndEscapementRotates) {
  WmfWriter w = Scaled();
  w.Raw(kCreateFont, WmfFont(-20, 900, 400, 0, "Arial")).Rec(kSelectObject, {0});
  w.Rec(0x012E, {24});  // TA_BASELINE
  std::string text(200, 'a');
  for (std::size_t i = 0; i < text.size(); i += 7) text[i] = 'b';
  w.Raw(kTextOut, TextOutParams(text, 200, 200));
  Result res = RunWmf(w.Build());
  ASSERT_EQ(res.texts.size(), 1u);
  EXPECT_EQ(res.texts[0].runs, std::vector<int>({127, 73}));
  ASSERT_EQ(res.texts[0].xOffsets.size(), 1u);
  int first = 0;
  for (int i = 0; i < 127; ++i) first += res.texts[0].advances[static_cast<std::size_t>(i)];
  EXPECT_EQ(res.texts[0].xOffsets[0], first);
  EXPECT_EQ(res.fontGlyphCounts[0], 2);
  const Place* p = PlaceOf(res, res.texts[0].id);
  ASSERT_TRUE(p && p->hasMatrix);
  // 90 degrees about the reference point (2000, 2000): the text turns upwards.
  EXPECT_NEAR(p->matrix.sx, 0, 2);
  EXPECT_EQ(p->matrix.r0, -65536);
  EXPECT_EQ(p->matrix.r1, 65536);
  int h = res.texts[0].height;
  EXPECT_GT(h, 0);
}

// Metafile text is measured as static text is: at its height in whole points
// (400 twips: 18 points), upright even when the font turns it, and aligned
// by that measure about its reference point.
TEST(WmfTest, TextAlignsByTheStaticTextMeasureUpright) {
  FontSpec arial;
  arial.height = 18, arial.weight = 400, arial.faceName = "Arial", arial.faceNameW = u"Arial";
  const TextSize item = MeasureStaticText(arial, u"Xg");  // what Shape::SetStaticStrWH stores
  ASSERT_GT(item.width, item.height);                     // the text runs wider than it is tall
  for (int escapement : {0, 900}) {
    SCOPED_TRACE(escapement);
    WmfWriter w = Scaled();
    w.Raw(kCreateFont, WmfFont(-40, escapement, 400, 0, "Arial")).Rec(kSelectObject, {0});
    w.Rec(0x012E, {24 | 2});  // TA_BASELINE | TA_RIGHT
    w.Raw(kTextOut, TextOutParams("Xg", 100, 100));
    Result res = RunWmf(w.Build());
    ASSERT_EQ(res.texts.size(), 1u);
    const Place* p = PlaceOf(res, res.texts[0].id);
    ASSERT_TRUE(p && p->hasMatrix);
    // The glyphs put the top of "X" at the text's y, so on the baseline the
    // box's corner lies the height above the descent higher: unturned
    // (1000 - width, 1000 - above); a quarter turn about (1000, 1000) takes
    // it to (1000 - above, 1000 + width).
    const double above = item.height - item.descent;
    ASSERT_GT(item.descent, 0);
    const double x = escapement ? 1000 - above : 1000 - item.width;
    const double y = escapement ? 1000 + item.width : 1000 - above;
    EXPECT_NEAR(p->matrix.tx, x, 1.0);
    EXPECT_NEAR(p->matrix.ty, y, 1.0);
  }
}

TEST(WmfTest, TextWithoutFontOrCharactersDrawsNothing) {
  WmfWriter w = Scaled();
  w.Raw(kTextOut, TextOutParams("abc", 0, 0));  // no font selected
  w.Raw(kCreateFont, WmfFont(-20, 0, 400, 0, "Arial")).Rec(kSelectObject, {0});
  w.Raw(kTextOut, TextOutParams("", 0, 0));
  Result res = RunWmf(w.Build());
  EXPECT_TRUE(res.texts.empty());
}

TEST(WmfTest, MonochromePatternBrushTakesTextAndBackgroundColours) {
  WmfWriter w = Scaled();
  w.Rec(kSetTextColor, {0x00FF, 0}).Rec(kSetBkColor, {0xFFFF, 0});
  // 8 x 2, 1 bit: row bits 0x0F (left half 0, right half 1).
  Bytes dib = Dib(8, 2, 1, 0, {0, 0xFFFFFF}, {0x0F, 0, 0, 0, 0x0F, 0, 0, 0});
  Bytes params = {3, 0, 0, 0};
  params.insert(params.end(), dib.begin(), dib.end());
  w.Raw(kDibPattern, params).Rec(kSelectObject, {0});
  w.Rec(kRectangle, {100, 100, 0, 0});
  Result res = RunWmf(w.Build());
  ASSERT_EQ(res.bitmaps.size(), 1u);
  const Bitmap& b = res.bitmaps[0];
  EXPECT_EQ(b.code, 36);
  EXPECT_EQ(b.format, 3);
  EXPECT_EQ(b.width, 8);
  ASSERT_GE(b.data.size(), 1024u + 16);
  EXPECT_EQ(Bytes(b.data.begin(), b.data.begin() + 8), Bytes({255, 0, 0, 255, 255, 255, 0, 255}));
  EXPECT_EQ(b.data[1024], 0);
  EXPECT_EQ(b.data[1024 + 7], 1);
  const Shape& s = res.shapes[0];
  ASSERT_EQ(s.fills.size(), 2u);
  EXPECT_EQ(s.fills[0].bitmapId, 0xFFFF);
  EXPECT_EQ(s.fills[1].bitmapId, b.id);
  EXPECT_EQ(s.fills[1].type, 0x40);  // tiled
  EXPECT_EQ(s.fills[1].matrix.sx, 0x140000);
  EXPECT_EQ(s.records[0].fill1, 2);
}

TEST(WmfTest, EightBitPatternPaddedWithItsLastColumn) {
  WmfWriter w = Scaled();
  Bytes bits = {1, 2, 3, 4, 5, 0, 0, 0};
  Bytes dib = Dib(5, 1, 8, 0, {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF}, bits);
  Bytes params = {3, 0, 0, 0};
  params.insert(params.end(), dib.begin(), dib.end());
  w.Raw(kDibPattern, params);
  Result res = RunWmf(w.Build());
  ASSERT_EQ(res.bitmaps.size(), 1u);
  EXPECT_EQ(res.bitmaps[0].width, 8);
  Bytes px(res.bitmaps[0].data.begin() + 1024, res.bitmaps[0].data.end());
  EXPECT_EQ(px, Bytes({1, 2, 3, 4, 5, 5, 5, 5}));
  EXPECT_EQ(res.bitmaps[0].data[4 * 3], 255);  // entry 3 is blue 0xFF0000 in RGB order -> R
}

TEST(WmfTest, StretchedBitmapTransparentPaddingAndFillScale) {
  WmfWriter w;
  w.Rec(kSetWindowExt, {500, 500});  // 20 twips a unit
  Bytes dib = Dib(5, 2, 8, 0, {0x0000FF, 0x00FF00}, {0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0});
  Bytes params;
  Put32(params, 0x00CC0020);
  for (int v : {2, 5, 0, 0, 2, 5, 10, 10}) Put16(params, v);  // srcH, srcW, ySrc, xSrc, dH, dW, yD, xD
  params.insert(params.end(), dib.begin(), dib.end());
  w.Raw(kDibStretchBlt, params);
  Result res = RunWmf(w.Build());
  ASSERT_EQ(res.bitmaps.size(), 1u);
  const Bitmap& b = res.bitmaps[0];
  EXPECT_EQ(b.width, 8);
  EXPECT_EQ(b.height, 2);
  // entry 2 (after the two colours) is the transparent one
  EXPECT_EQ(Bytes(b.data.begin() + 8, b.data.begin() + 12), Bytes({0, 0, 0, 0}));
  Bytes rows(b.data.begin() + 1024, b.data.end());
  EXPECT_EQ(rows, Bytes({1, 1, 1, 1, 1, 2, 2, 2, 0, 1, 0, 1, 0, 2, 2, 2}));
  const Shape& s = res.shapes[0];
  ASSERT_EQ(s.fills.size(), 2u);
  EXPECT_EQ(s.fills[1].type, 0x41);  // clipped
  EXPECT_EQ(s.fills[1].matrix.sx, 20 * 65536);
  EXPECT_EQ(s.fills[1].matrix.sy, 20 * 65536);
  EXPECT_EQ(s.fills[1].matrix.tx, 200);
  EXPECT_TRUE(PlaceOf(res, s.id)->hasClip);
}

TEST(WmfTest, StretchDibCompressionsAndTheWholeFrameRule) {
  auto stretchDib = [](int compression, const Bytes& dib, int w, int h) {
    WmfWriter wr;
    Bytes params;
    Put32(params, 0x00CC0020);
    for (int v : {0, h, w, 0, 0, h, w, 0, 0})
      Put16(params, v);  // usage, srcH, srcW, ySrc, xSrc, dH, dW, yD, xD
    params.insert(params.end(), dib.begin(), dib.end());
    (void)compression;
    wr.Raw(kStretchDib, params);
    return RunWmf(wr.Build());
  };
  // RLE8, 4 x 2: bottom row "run of 2 x colour 1", delta (1, 1) skips to the
  // top row's last pixel, then one pixel of colour 0; skipped pixels are
  // transparent (index 2).
  Bytes rle = {2, 1, 0, 2, 1, 1, 1, 0, 0, 1};
  Result res = stretchDib(1, Dib(4, 2, 8, 1, {0xFF0000, 0x00FF00}, rle), 4, 2);
  ASSERT_EQ(res.bitmaps.size(), 1u);
  Bytes px(res.bitmaps[0].data.begin() + 1024, res.bitmaps[0].data.end());
  EXPECT_EQ(px, Bytes({2, 2, 2, 0, 1, 1, 2, 2}));
  // No window extent: the destination fills the whole frame.
  const Shape& s = res.shapes[0];
  EXPECT_EQ(s.records[0].x, 0);
  EXPECT_EQ(s.records[1].x, 10000);
  EXPECT_EQ(s.records[2].y, 10000);
  // BI_BITFIELDS draws nothing.
  EXPECT_TRUE(stretchDib(3, Dib(1, 1, 16, 3, {}, {0, 0, 0, 0}), 1, 1).bitmaps.empty());
  // 24 bits: a DefineBitsLossless2 of format 5, opaque.
  Result rgb = stretchDib(0, Dib(1, 1, 24, 0, {}, {0x10, 0x20, 0x30, 0}), 1, 1);
  ASSERT_EQ(rgb.bitmaps.size(), 1u);
  EXPECT_EQ(rgb.bitmaps[0].code, 36);
  EXPECT_EQ(rgb.bitmaps[0].data, Bytes({0xFF, 0x30, 0x20, 0x10}));
}

TEST(WmfTest, SrcInvertBitmapPairMakesABitmapMask) {
  WmfWriter w = Scaled();
  Bytes dib = Dib(4, 1, 8, 0, {0x0000FF}, {0, 0, 0, 0});
  Bytes blt;
  Put32(blt, 0x00660046);
  for (int v : {1, 4, 0, 0, 100, 100, 0, 0}) Put16(blt, v);
  blt.insert(blt.end(), dib.begin(), dib.end());
  SolidBrush(w, 0, 255, 0).Rec(kSelectObject, {0});
  w.Raw(kDibStretchBlt, blt);                 // opens the mask: not drawn
  w.Rec(kPolygon, {3, 0, 0, 50, 0, 50, 50});  // its outline goes into the mask
  w.Raw(kDibStretchBlt, blt);                 // drawn, then the mask is placed
  Result res = RunWmf(w.Build());
  ASSERT_EQ(res.bitmaps.size(), 1u);
  ASSERT_EQ(res.shapes.size(), 3u);  // bitmap rectangle, mask, frame clip
  const Place* bitmap = PlaceOf(res, res.shapes[0].id);
  const Place* mask = PlaceOf(res, res.shapes[1].id);
  ASSERT_TRUE(bitmap && mask);
  EXPECT_EQ(mask->depth, 2);
  EXPECT_EQ(bitmap->depth, 3);
  EXPECT_TRUE(mask->hasClip);
  EXPECT_EQ(mask->clipDepth, 3);
  EXPECT_EQ(res.shapes[1].Edges(), 3);
}

TEST(WmfTest, PictureColourAdjustment) {
  struct Case {
    int brightness, contrast;
    bool grey, bw;
    std::uint8_t in[3], out[3];
  };
  for (const Case& c : {Case{0, 65536, false, false, {10, 128, 250}, {10, 128, 250}},
                        Case{0, 65536, true, false, {255, 0, 0}, {76, 76, 76}},
                        Case{0, 65536, false, true, {255, 0, 0}, {0, 0, 0}},  // grey 76 first
                        Case{0, 65536, true, true, {255, 255, 0}, {255, 255, 255}},
                        Case{32767, 65536, false, false, {0, 100, 200}, {255, 255, 255}},
                        Case{0, 0, false, false, {0, 100, 200}, {127, 127, 127}}}) {
    std::uint8_t px[3] = {c.in[0], c.in[1], c.in[2]};
    AdjustPictureColors(px, 1, 3, c.brightness, c.contrast, 3, c.grey, c.bw);
    EXPECT_EQ(Bytes(px, px + 3), Bytes(c.out, c.out + 3))
        << c.brightness << " " << c.contrast << " " << c.grey << c.bw;
  }
  // Through the interpreter: a grey-scale picture draws its red brush grey.
  WmfWriter w = Scaled();
  SolidBrush(w, 255, 0, 0).Rec(kSelectObject, {0});
  w.Rec(kRectangle, {10, 10, 0, 0});
  MetafileParams p = Frame();
  p.greyScale = true;
  Result res = RunWmf(w.Build(), p);
  EXPECT_EQ(res.shapes[0].fills[0].r, 76);
  EXPECT_EQ(res.shapes[0].fills[0].g, 76);
}

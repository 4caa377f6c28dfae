// The WMF interpreter: transform, object table, shapes, masks, text and
// bitmaps, and its answer to malformed records.
#include <gtest/gtest.h>

#include "converter/WException.h"
#include "converter/swf/BLIPData.h"
#include "converter/swf/MetafileVector.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/tests/MetafileTestSupport.h"

using namespace mftest;

namespace {

// Parameter words stand in file order, the reverse of the drawing call's: a rectangle is bottom,
// right, top, left, and extents and origins give y before x. Point lists keep x before y.
enum : std::uint16_t {
  kSetWindowExt = 0x020C, kSetWindowOrg = 0x020B, kScaleViewportExt = 0x0412, kSaveDC = 0x001E,
  kRestoreDC = 0x0127, kCreatePen = 0x02FA, kCreateBrush = 0x02FC, kSelectObject = 0x012D, kDeleteObject = 0x01F0,
  kPolygon = 0x0324, kPolyline = 0x0325, kRectangle = 0x041B, kEllipse = 0x0418, kArc = 0x0817, kSetRop2 = 0x0104,
  kPatBlt = 0x061D, kTextOut = 0x0521, kExtTextOut = 0x0A32, kCreateFont = 0x02FB, kSetTextColor = 0x0209,
  kSetBkColor = 0x0201, kDibPattern = 0x0142, kDibStretchBlt = 0x0B41, kStretchDib = 0x0F43, kPolyPolygon = 0x0538,
};

// Window extent 1000 x 1000 on a 500-point frame: 10 twips a unit.
WmfWriter Scaled(int objects = 8) {
  WmfWriter w(objects);
  w.Rec(kSetWindowExt, {1000, 1000});
  return w;
}

WmfWriter& SolidBrush(WmfWriter& w, int r, int g, int b) {
  // The colour takes two words, red and green packed in the first and blue in the second, so (0,
  // 128, 0) becomes 0x8000 and 0.
  return w.Rec(kCreateBrush, {0, r | g << 8, b, 0});
}

WmfWriter& Pen(WmfWriter& w, int style, int width, int r, int g, int b) {
  return w.Rec(kCreatePen, {style, width, 0, r | g << 8, b});
}

// The placement of a shape by its character id.
const Place* PlaceOf(const Result& res, int id) {
  for (auto& p : res.places) if (p.id == id) return &p;
  return nullptr;
}

}  // namespace

// With no window extent record the extent is 1 x 1, so a single unit spans the 500-point frame:
// 500 * 20 = 10000 twips. Edge records hold steps from the previous point, which is why the
// closing edge is -10000, -10000.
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
  // Coordinates scale by 10: the move goes to 100 * 10, and the edges are differences, (300 - 100)
  // * 10 across and (200 - 100) * 10 down.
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
  // The clip is defined after the drawn shapes yet lies below them, which is why drawing starts at
  // depth 2. Its clip depth 3 is the depth of the topmost drawn shape.
  EXPECT_EQ(clip->depth, 1);
  EXPECT_EQ(clip->clipDepth, 3);
  EXPECT_EQ(res.shapes[2].fills[0].b, 255);
}

TEST(WmfTest, TransformRecordsAndTheirEdgeCases) {
  // Each case draws the same line from x = 100 to 200 after its own transform records; expectMoveX
  // and expectEdgeX are its start and step in twips, and a negative start marks a picture that
  // ends before the line. Scale records put the denominator before the numerator and y before x,
  // so {1, 1, 1, 2} doubles x. The origin case gives (100 - 50) * 10 = 500 and leaves the step
  // alone; the cropped one gives 1111 - 1111 = 0.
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
      {"viewport 2/1 doubles", {{kSetWindowExt, {1000, 1000}}, {kScaleViewportExt, {1, 1, 1, 2}}}, Frame(), 2000, 2000},
      {"origin", {{kSetWindowExt, {1000, 1000}}, {kSetWindowOrg, {0, 50}}}, Frame(), 500, 1000},
      {"restore without save", {{kSetWindowExt, {1000, 1000}}, {kRestoreDC, {-1}}}, Frame(), 1000, 1000},
      {"save, change, restore", {{kSetWindowExt, {1000, 1000}}, {kSaveDC, {}}, {kSetWindowExt, {100, 100}}, {kRestoreDC, {-1}}},
       Frame(), 1000, 1000},
      // 10% cropped on the left: W = 10000 / 0.9 = 11111, shifted left by 1111.
      {"crop left", {{kSetWindowExt, {1000, 1000}}}, cropped, 0, 1111},
      {"zero extent ignored", {{kSetWindowExt, {1000, 1000}}, {kSetWindowExt, {0, 0}}}, Frame(), 1000, 1000},
      {"zero scale denominator ends the picture", {{kSetWindowExt, {1000, 1000}}, {0x0410, {0, 1, 0, 1}}}, Frame(), -1, 0},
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
  // The table has two entries, filled in creation order. The third object finds no free one and is
  // dropped, and selecting 7, past the table's end, leaves the null pen and the brush in force.
  WmfWriter w = Scaled(2);
  Pen(w, 5, 0, 0, 0, 0);                     // entry 0: PS_NULL
  SolidBrush(w, 0, 128, 0);                  // entry 1
  Pen(w, 0, 3, 0, 0, 0);                     // table full: not stored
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
  // One move and eight curves, two to a quarter. The first curve goes 413 along x to its control
  // point, then 293, 293 to its end: 413 + 293 = 706, near 1000 * sin(45 degrees) = 707. The
  // second mirrors it, ending with 413 down.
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
  // 0x081A is the pie record, with the same words as the arc. Its centre is (200, 200) units, so
  // the outline starts at x = 2000 and has a line before and after the curves.
  w.Rec(0x081A, {200, 0, 200, 400, 400, 400, 0, 0});
  Result res = RunWmf(w.Build());
  ASSERT_GE(res.shapes.size(), 3u);
  // A curve covers an eighth of the circle, so 180 degrees take four.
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
  // Mode 7 combines by XOR, 9 by AND, and 13 is plain copying. On a bitmap, drawing content, mask
  // and content again leaves the content only where the mask was black. The interpreter turns the
  // sequence into a clip shape and one copy of the content.
  w.Rec(kSelectObject, {0}).Rec(kSetRop2, {7});
  w.Rec(kRectangle, {500, 500, 0, 0});          // first content pass: skipped
  w.Rec(kSetRop2, {9}).Rec(kSelectObject, {1});
  w.Rec(kEllipse, {400, 400, 100, 100});        // into the mask
  w.Rec(kSetRop2, {7}).Rec(kSelectObject, {0});
  w.Rec(kRectangle, {500, 500, 0, 0});          // second pass: the content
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
  // The mask is defined after the content but placed below it, and its clip depth reaches just the
  // content's depth.
  EXPECT_EQ(m->depth, 2);
  EXPECT_EQ(c->depth, 3);
  EXPECT_EQ(m->clipDepth, 3);
}

TEST(WmfTest, MalformedRecordsEndThePictureKeepingWhatWasDrawn) {
  WmfWriter good = Scaled();
  good.Rec(kPolyline, {2, 0, 0, 10, 10});
  Bytes base = good.Build();
  // The end record is three words: four bytes of size and two of function. With it gone, the bytes
  // a case adds are read as the next record.
  base.resize(base.size() - 6);  // without the end record
  struct Case {
    const char* name;
    Bytes tail;
  };
  // Sizes count 16-bit words, the three of the header included. The second tail is a whole 5-word
  // record whose 100 points cannot fit, and the third claims 1 word, less than its own header.
  std::vector<Case> cases = {
      {"size past the data", {0xFF, 0, 0, 0, 0x24, 0x03, 1, 0}},
      {"point count past the record", {5, 0, 0, 0, 0x24, 0x03, 100, 0, 0, 0}},
      {"size below the header", {1, 0, 0, 0, 0x24, 0x03}},
      {"polypolygon counts past the record", {6, 0, 0, 0, 0x38, 0x05, 9, 0, 3, 0, 3, 0}},
      {"bitmap header past the record", {14, 0, 0, 0, 0x41, 0x0B, 0x20, 0, 0xCC, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}},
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
  // The shapes are numbered from here, while the sprite takes its id from the ordinary counter.
  // Afterwards that counter stands at the sprite's id, untouched by the shapes' numbers, and the
  // base is 100 again.
  p.firstId = 5000;
  Result res = RunWmf(w.Build(), p);
  ASSERT_FALSE(res.shapes.empty());
  EXPECT_GT(res.shapes[0].id, 5000);
  EXPECT_LT(res.sprite->GetCharacterID(), 5000);
  EXPECT_EQ(GetCharacterIDBase(), 100);
  EXPECT_EQ(CurrentCharacterID(), res.sprite->GetCharacterID());
  ResetCharacterIDState();
}

TEST(WmfTest, CompressedBlipThroughBlipData) {
  WmfWriter w = Scaled();
  w.Rec(kPolyline, {2, 0, 0, 10, 10});
  Bytes wmf = w.Build();
  uLongf n = compressBound(static_cast<uLong>(wmf.size()));
  Bytes z(n);
  ASSERT_EQ(compress(z.data(), &n, wmf.data(), static_cast<uLong>(wmf.size())), Z_OK);
  z.resize(n);
  // The packed data follows 34 header bytes, with the unpacked size at offset 0 and the packed
  // size at 28. Only the two low bytes of each are filled in, so both sizes must stay below 65536.
  Bytes blip(34, 0);
  blip[0] = static_cast<std::uint8_t>(wmf.size());
  blip[1] = static_cast<std::uint8_t>(wmf.size() >> 8);
  blip[28] = static_cast<std::uint8_t>(n), blip[29] = static_cast<std::uint8_t>(n >> 8);
  blip.insert(blip.end(), z.begin(), z.end());
  SwfMovie movie;
  auto sprite = BLIPData::WMF2vSWF(blip.data(), 0, 500, 0, 500, 0, 0, 0, 0, true, 1, SwfColor(255, 0, 0), nullptr,
                                   &movie, 0, 65536, false, false, false, 0, 0xFFFF, true, blip.size(), 0);
  Result res = Read(std::move(sprite), movie);
  ASSERT_EQ(res.shapes.size(), 3u);  // polyline, frame clip, frame outline
  EXPECT_EQ(res.shapes[2].lines[0].width, 20);
  EXPECT_EQ(res.shapes[2].lines[0].r, 255);
  // Byte 40 lies six bytes into the packed data, so unpacking fails and the call throws instead of
  // returning a partial picture.
  blip[40] ^= 0xFF;  // a damaged stream
  EXPECT_THROW(BLIPData::WMF2vSWF(blip.data(), 0, 500, 0, 500, 0, 0, 0, 0, false, 1, SwfColor(), nullptr, &movie, 0,
                                  65536, false, false, false, 0, 0xFFFF, true, blip.size(), 0),
               WException);
}

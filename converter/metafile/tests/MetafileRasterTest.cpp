// Metafiles drawn as bitmaps: the interpreters' figures, masks, bitmaps
// and texts land on the pixels the vector drawing covers, malformed
// records end the drawing as they end the vector one, and no SWF character
// is made on the way.
#include <gtest/gtest.h>

#include "converter/metafile/MetafileRaster.h"
#include "converter/metafile/tests/MetafileTestSupport.h"
#include "converter/swf/SwfCharacterIds.h"

using namespace mftest;
namespace img = platform::imaging;

namespace {

enum : std::uint16_t {
  kSetWindowExt = 0x020C,
  kCreatePen = 0x02FA,
  kCreateBrush = 0x02FC,
  kSelectObject = 0x012D,
  kRectangle = 0x041B,
  kEllipse = 0x0418,
  kPolyline = 0x0325,
  kSetRop2 = 0x0104,
  kSetTextColor = 0x0209,
  kSetBkColor = 0x0201,
  kCreateFont = 0x02FB,
  kTextOut = 0x0521,
  kDibPattern = 0x0142,
  kDibStretchBlt = 0x0B41,
};

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// 1000 x 1000 units over the 100 x 100 pixels the tests draw at: ten
// units a pixel.
WmfWriter Scaled(int objects = 8) {
  WmfWriter w(objects);
  w.Rec(kSetWindowExt, {1000, 1000});
  return w;
}

WmfWriter& SolidBrush(WmfWriter& w, int r, int g, int b) { return w.Rec(kCreateBrush, {0, r | g << 8, b, 0}); }
WmfWriter& Pen(WmfWriter& w, int style, int width, int r, int g, int b) {
  return w.Rec(kCreatePen, {style, width, 0, r | g << 8, b});
}

std::uint32_t Px(const img::Image& image, int x, int y) {
  std::uint32_t c = 0xDEADBEEF;
  EXPECT_TRUE(image.GetPixel(x, y, c)) << x << "," << y;
  return c;
}

std::unique_ptr<img::Image> Draw(const Bytes& wmf) {
  auto image = RasteriseWmf(wmf, 0, 100, 100);
  EXPECT_TRUE(image);
  EXPECT_EQ(image->Width(), 100);
  EXPECT_EQ(image->Height(), 100);
  return image;
}

}  // namespace

// Brushes fill, pens stroke (a pen thinner than a pixel still shows), and
// what nothing covers stays transparent.
TEST(MetafileRaster, ShapesCoverThePixelsOfTheirFigures) {
  WmfWriter w = Scaled();
  SolidBrush(w, 255, 0, 0).Rec(kSelectObject, {0});
  Pen(w, 0, 0, 0, 0, 255).Rec(kSelectObject, {1});
  w.Rec(kRectangle, {500, 500, 100, 100});  // bottom, right, top, left: pixels 10 .. 50
  SolidBrush(w, 0, 255, 0).Rec(kSelectObject, {2});
  Pen(w, 5, 0, 0, 0, 0).Rec(kSelectObject, {3});  // PS_NULL
  w.Rec(kEllipse, {900, 900, 600, 600});
  Pen(w, 0, 40, 0, 0, 255).Rec(kSelectObject, {4});  // 40 units: 4 pixels
  w.Rec(kPolyline, {2, 100, 800, 500, 800});
  auto image = Draw(w.Build());
  EXPECT_EQ(Px(*image, 30, 30), kRed);
  EXPECT_GT(img::BlueOf(Px(*image, 10, 30)), 100);  // the rectangle's hairline outline
  EXPECT_EQ(Px(*image, 5, 5), 0u);
  EXPECT_EQ(Px(*image, 75, 75), kGreen);
  EXPECT_EQ(Px(*image, 62, 62), 0u);  // inside the box, outside the ellipse
  EXPECT_EQ(Px(*image, 30, 79), kBlue);
  EXPECT_EQ(Px(*image, 30, 85), 0u);
}

// The XOR-AND-XOR idiom: the drawing between the passes shows only inside
// the mask's figures (and their 20-twip outline).
TEST(MetafileRaster, XorAndXorClipsTheContentToTheMask) {
  WmfWriter w = Scaled();
  SolidBrush(w, 255, 0, 0);  // 0: content
  SolidBrush(w, 0, 0, 0);    // 1: mask
  w.Rec(kSelectObject, {0}).Rec(kSetRop2, {7});
  w.Rec(kRectangle, {500, 500, 0, 0});  // first pass: skipped
  w.Rec(kSetRop2, {9}).Rec(kSelectObject, {1});
  w.Rec(kEllipse, {400, 400, 100, 100});  // the mask: pixels 10 .. 40
  w.Rec(kSetRop2, {7}).Rec(kSelectObject, {0});
  w.Rec(kRectangle, {500, 500, 0, 0});  // the content
  w.Rec(kSetRop2, {13});
  SolidBrush(w, 0, 0, 255).Rec(kSelectObject, {2});
  w.Rec(kRectangle, {1000, 1000, 800, 800});  // after the mask: not clipped
  auto image = Draw(w.Build());
  EXPECT_EQ(Px(*image, 25, 25), kRed);
  EXPECT_EQ(Px(*image, 3, 3), 0u);    // content outside the mask
  EXPECT_EQ(Px(*image, 47, 25), 0u);
  EXPECT_EQ(Px(*image, 90, 90), kBlue);
}

// A stretched bitmap covers its rectangle with its pixels stretched; a
// pattern brush repeats its bitmap a pixel for a pixel from the corner, a
// one-bit pattern in the text and background colours.
TEST(MetafileRaster, StretchedBitmapsAndPatternBrushes) {
  WmfWriter w = Scaled();
  Bytes two = Dib(2, 1, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0});  // red, green (BGR)
  Bytes blt;
  Put32(blt, 0x00CC0020);  // SRCCOPY
  for (int v : {1, 2, 0, 0, 500, 1000, 0, 0}) Put16(blt, v);  // source h, w, y, x; dest h, w, y, x
  blt.insert(blt.end(), two.begin(), two.end());
  w.Raw(kDibStretchBlt, blt);  // the top half of the picture
  w.Rec(kSetTextColor, {0x00FF, 0}).Rec(kSetBkColor, {0xFFFF, 0});
  Bytes dib = Dib(8, 2, 1, 0, {0, 0xFFFFFF}, {0x0F, 0, 0, 0, 0x0F, 0, 0, 0});
  Bytes params = {3, 0, 0, 0};
  params.insert(params.end(), dib.begin(), dib.end());
  w.Raw(kDibPattern, params).Rec(kSelectObject, {0});
  w.Rec(kRectangle, {1000, 1000, 600, 0});
  auto image = Draw(w.Build());
  EXPECT_EQ(Px(*image, 20, 25), kRed);
  EXPECT_EQ(Px(*image, 80, 25), kGreen);
  EXPECT_EQ(Px(*image, 81, 70), 0xFFFF0000);  // column 1 of a tile: text colour
  EXPECT_EQ(Px(*image, 86, 70), 0xFFFFFF00);  // column 6: background colour
  EXPECT_EQ(Px(*image, 9, 71), 0xFFFF0000);   // the next tile across
}

// Text is drawn with the glyphs the vector drawing embeds, in its colour,
// where the vector drawing places it.
TEST(MetafileRaster, TextInItsColourWhereItIsPlaced) {
  WmfWriter w = Scaled();
  w.Raw(kCreateFont, WmfFont(-200, 0, 700, 0, "Arial")).Rec(kSelectObject, {0});
  w.Rec(kSetTextColor, {0x00FF, 0});
  Bytes text;
  Put16(text, 4);
  for (char c : std::string("HHHH")) text.push_back(static_cast<std::uint8_t>(c));
  Put16(text, 300), Put16(text, 100);  // y, x
  w.Raw(kTextOut, text);
  auto image = Draw(w.Build());
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const std::uint32_t c = Px(*image, x, y);
      if (img::AlphaOf(c) < 128) continue;
      EXPECT_GT(img::RedOf(c), 200);
      EXPECT_LT(img::GreenOf(c), 60);
      (x >= 8 && y >= 28 && y <= 52 ? inside : outside)++;
    }
  EXPECT_GT(inside, 100);  // four bold capitals about 14 pixels high
  EXPECT_EQ(outside, 0);
}

// Enhanced metafiles map their device units onto the picture as the
// vector drawing does.
TEST(MetafileRaster, EnhancedMetafilesMapOntoThePicture) {
  EmfWriter w;  // 1000 device pixels across: ten a picture pixel
  w.Rec(39, {1, 0, 0x0000FF, 0}).Rec(37, {1});  // CREATEBRUSHINDIRECT red, SELECTOBJECT
  w.Rec(37, {0x80000008});                      // NULL_PEN
  w.Rec(43, {100, 100, 300, 200});              // RECTANGLE
  auto image = RasteriseEmf(w.Build(), 100, 100);
  ASSERT_TRUE(image);
  EXPECT_EQ(Px(*image, 20, 15), kRed);
  EXPECT_EQ(Px(*image, 35, 15), 0u);
  EXPECT_EQ(Px(*image, 20, 25), 0u);
}

// A record that runs past the picture ends the drawing; what was drawn
// before stays. The drawing makes no SWF character.
TEST(MetafileRaster, MalformedRecordEndsTheDrawingWithoutCharacters) {
  ResetCharacterIDState();
  const std::uint16_t before = CurrentCharacterID();
  WmfWriter w = Scaled();
  SolidBrush(w, 255, 0, 0).Rec(kSelectObject, {0});
  w.Rec(kRectangle, {500, 500, 0, 0});
  w.Raw(kCreateFont, WmfFont(-200, 0, 400, 0, "Arial")).Rec(kSelectObject, {1});
  w.Raw(kTextOut, [] {
    Bytes t;
    Put16(t, 1), t.push_back('A'), t.push_back(0), Put16(t, 600), Put16(t, 600);
    return t;
  }());
  Bytes wmf = w.Build();
  wmf.resize(wmf.size() - 6);  // the end record
  Put32(wmf, 0x7FFF), Put16(wmf, kRectangle);  // a record far longer than the file
  for (int v : {1000, 1000, 600, 600}) Put16(wmf, v);
  Put32(wmf, 3), Put16(wmf, 0);
  auto image = RasteriseWmf(wmf, 0, 100, 100);
  ASSERT_TRUE(image);
  EXPECT_EQ(Px(*image, 25, 25), kRed);
  EXPECT_EQ(Px(*image, 80, 80), 0u);
  EXPECT_EQ(CurrentCharacterID(), before);
}

// Sizes are held to the picture limits, keeping the picture's shape.
TEST(MetafileRaster, SizesAreFittedToTheLimits) {
  img::Limits limits;
  limits.maxPixels = 10000;
  struct Case {
    double w, h;
    int ew, eh;
  } cases[] = {{50, 20, 50, 20}, {400, 100, 200, 50}, {0, -3, 1, 1}, {1e12, 1, 10000, 1}};
  for (const Case& c : cases) {
    RasterSize s = FitRasterSize(c.w, c.h, limits);
    EXPECT_EQ(s.width, c.ew) << c.w << " x " << c.h;
    EXPECT_EQ(s.height, c.eh) << c.w << " x " << c.h;
  }
  EXPECT_EQ(FitRasterSize(std::nan(""), 5, limits).width, 1);
  auto image = RasteriseWmf(Scaled().Build(), 0, 400, 100, limits);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 200);
  EXPECT_EQ(image->Height(), 50);
}

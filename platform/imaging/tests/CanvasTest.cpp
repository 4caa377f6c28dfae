#include <gtest/gtest.h>

#include "platform/imaging/Canvas.h"

using namespace platform::imaging;

namespace {

std::uint32_t Px(const Image& img, int x, int y) {
  std::uint32_t c = 0xDEADBEEF;
  EXPECT_TRUE(img.GetPixel(x, y, c)) << x << "," << y;
  return c;
}

Path Rect(double l, double t, double r, double b) {
  Path p;
  p.MoveTo(l, t);
  p.LineTo(r, t);
  p.LineTo(r, b);
  p.LineTo(l, b);
  p.Close();
  return p;
}

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Fills and the transform: a square drawn in twips lands on the pixels it
// covers; the even-odd rule leaves a hole where the other rule fills; a
// colour with alpha comes back with straight (not premultiplied) colour.
TEST(Canvas, FillsThroughTheTransformByTheirRule) {
  Canvas c(20, 20);
  c.SetTransform(Affine::Scale(0.05, 0.05));  // 20 twips a pixel
  c.Fill(Rect(40, 40, 160, 160), kRed);
  Path ring = Rect(200, 0, 400, 200);
  ring.MoveTo(250, 50), ring.LineTo(350, 50), ring.LineTo(350, 150), ring.LineTo(250, 150), ring.Close();
  c.Fill(ring, kGreen, FillRule::EvenOdd);
  Path wound = Rect(0, 200, 200, 400);
  wound.MoveTo(50, 250), wound.LineTo(150, 250), wound.LineTo(150, 350), wound.LineTo(50, 350), wound.Close();
  c.Fill(wound, kBlue, FillRule::NonZero);
  c.Fill(Rect(200, 200, 400, 400), 0x80FF0000);
  auto img = c.Snapshot();
  ASSERT_EQ(img->Width(), 20);
  EXPECT_TRUE(img->HasAlpha());
  EXPECT_EQ(Px(*img, 5, 5), kRed);
  EXPECT_EQ(Px(*img, 1, 1), 0u);    // outside: transparent
  EXPECT_EQ(Px(*img, 8, 8), 0u);    // just past the square's edge at 8 pixels
  EXPECT_EQ(Px(*img, 11, 1), kGreen);
  EXPECT_EQ(Px(*img, 15, 5), 0u);   // the even-odd hole
  EXPECT_EQ(Px(*img, 5, 15), kBlue);  // wound the same way: no hole
  const std::uint32_t half = Px(*img, 15, 15);
  EXPECT_NEAR(AlphaOf(half), 128, 1);
  EXPECT_EQ(RedOf(half), 255);
  EXPECT_EQ(GreenOf(half), 0);
}

// A quadratic piece bulges toward its control point; a line thinner than a
// pixel is still a whole pixel wide, a wide one as wide as it says.
TEST(Canvas, CurvesAndLineWidths) {
  Canvas c(40, 40);
  Path hump;
  hump.MoveTo(0, 20), hump.QuadTo(20, -20, 40, 20), hump.Close();  // peaks at y = 0
  c.Fill(hump, kRed);
  Path thin;
  thin.MoveTo(0, 30.5), thin.LineTo(40, 30.5);
  c.Stroke(thin, 0.01, kBlue);
  Path wide;
  wide.MoveTo(20, 34), wide.LineTo(40, 34);
  c.Stroke(wide, 6, kGreen);
  auto img = c.Snapshot();
  EXPECT_EQ(Px(*img, 20, 3), kRed);  // inside the bulge, above the chord
  EXPECT_EQ(Px(*img, 3, 3), 0u);
  EXPECT_GT(AlphaOf(Px(*img, 10, 30)), 200);  // the hairline
  EXPECT_EQ(Px(*img, 10, 28), 0u);
  EXPECT_EQ(Px(*img, 30, 32), kGreen);  // 3 pixels either side of y = 34
  EXPECT_EQ(Px(*img, 30, 38), 0u);
}

// A picture through a path: placed and scaled by its transform; outside
// the picture its edge pixels go on, or the picture repeats.
TEST(Canvas, PicturesFillPathsStretchedOrRepeated) {
  Image pic(2, 1, PixelFormat::Argb32);
  pic.SetPixel(0, 0, kRed), pic.SetPixel(1, 0, kGreen);
  Canvas c(40, 20);
  // Each picture pixel 5 x 10 pixels, from (0, 0): red 0..4, green 5..9.
  c.FillWithImage(Rect(0, 0, 20, 10), pic, Affine::Scale(5, 10), false, false);
  c.FillWithImage(Rect(0, 10, 40, 20), pic, Affine::Scale(5, 10).Then(Affine::Translate(0, 10)), true, false);
  auto img = c.Snapshot();
  EXPECT_EQ(Px(*img, 2, 5), kRed);
  EXPECT_EQ(Px(*img, 7, 5), kGreen);
  EXPECT_EQ(Px(*img, 17, 5), kGreen);   // past the picture: its last column
  EXPECT_EQ(Px(*img, 12, 15), kRed);    // repeated: the third tile's red half
  EXPECT_EQ(Px(*img, 17, 15), kGreen);
}

// Layers: merged whole, or only where the mask (its fill and its outline)
// covers; nothing of an open layer is in a snapshot.
TEST(Canvas, LayersMergeWholeOrThroughAMask) {
  Canvas c(30, 10);
  c.BeginLayer();
  c.Fill(Rect(0, 0, 30, 10), kBlue);
  EXPECT_EQ(c.OpenLayers(), 1);
  EXPECT_EQ(Px(*c.Snapshot(), 5, 5), 0u);
  c.EndLayerMasked(Rect(0, 0, 10, 10), 4);  // the outline reaches 2 pixels further
  c.BeginLayer();
  c.Fill(Rect(20, 0, 30, 10), kRed);
  c.EndLayer();
  EXPECT_EQ(c.OpenLayers(), 0);
  auto img = c.Snapshot();
  EXPECT_EQ(Px(*img, 5, 5), kBlue);
  EXPECT_EQ(Px(*img, 11, 5), kBlue);
  EXPECT_EQ(Px(*img, 15, 5), 0u);  // outside the mask
  EXPECT_EQ(Px(*img, 25, 5), kRed);
}

TEST(Canvas, SizesPastTheLimitsAreRefused) {
  Limits small;
  small.maxPixels = 100;
  EXPECT_THROW(Canvas(11, 10, small), ImagingError);
  EXPECT_THROW(Canvas(0, 10), ImagingError);
  EXPECT_NO_THROW(Canvas(10, 10, small));
}

}  // namespace

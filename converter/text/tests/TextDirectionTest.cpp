// Text rectangles, angles and matrices of turned, flipped and vertical text.
#include "converter/text/TextDirection.h"

#include <gtest/gtest.h>

namespace {

constexpr ShapeRect kAnchor{576, 288, 1152, 576};  // 576 x 288 master units

TEST(TextDirection, UprightTextKeepsTheAnchor) {
  TextDirectionInput in;
  in.anchor = kAnchor;
  in.slideMovie = true;
  TextDirection d = ComputeTextDirection(in);
  EXPECT_NEAR(d.x1, 1600, 1e-9);
  EXPECT_NEAR(d.y2, 1600, 1e-9);
  EXPECT_EQ(d.angle, 0);
  SwfMatrix m = MakeTextMatrix(d.matrixRect, d.angle, false);
  EXPECT_EQ(m.scaleX, 65536);
  EXPECT_EQ(m.rotateSkew0, 0);
  EXPECT_EQ(m.translateX, 0);
  EXPECT_EQ(m.translateY, 0);
}

TEST(TextDirection, QuarterTurnInTheSlideMovieLandsOnTheAnchorCentre) {
  TextDirectionInput in;
  in.anchor = kAnchor;
  in.rotation = 90 * 65536;
  in.slideMovie = true;
  TextDirection d = ComputeTextDirection(in);
  // Laid out in the transposed rectangle.
  EXPECT_NEAR(d.x1, 800, 1e-9);
  EXPECT_NEAR(d.y1, 1600, 1e-9);
  EXPECT_NEAR(d.x2, 1600, 1e-9);
  EXPECT_NEAR(d.y2, 3200, 1e-9);
  EXPECT_EQ(d.angle, 90 * 65536);
  SwfMatrix m = MakeTextMatrix(d.matrixRect, d.angle, false);
  EXPECT_EQ(m.scaleX, 0);
  EXPECT_EQ(m.rotateSkew0, 65536);
  EXPECT_EQ(m.rotateSkew1, -65536);
  // The transposed centre (1200, 2400) goes to the anchor's centre (2400, 1200).
  const int cx = 1200, cy = 2400;
  EXPECT_EQ(-cy + m.translateX, 2400);
  EXPECT_EQ(cx + m.translateY, 1200);
}

TEST(TextDirection, VerticalTextInAnElementMovie) {
  TextDirectionInput in;
  in.anchor = kAnchor;
  in.vertical = true;
  TextDirection d = ComputeTextDirection(in);
  EXPECT_NEAR(d.x1, 800, 1e-9);  // transposed
  EXPECT_NEAR(d.y1, 1600, 1e-9);
  EXPECT_TRUE(d.swapMovieSize);
  EXPECT_EQ(d.matrixAngle, 90 * 65536);
  EXPECT_EQ(d.matrixRect, SwfRect(1600, 800, 3200, 1600));  // exchanged back: the anchor
}

TEST(TextDirection, FlipsAndGroupChildren) {
  TextDirectionInput in;
  in.anchor = kAnchor;
  in.flipV = true;
  TextDirection d = ComputeTextDirection(in);
  EXPECT_EQ(d.matrixAngle, 180 * 65536);
  EXPECT_EQ(d.angle, -180 * 65536);
  EXPECT_FALSE(d.swapMovieSize);

  // A group child with its font turned by 90 exchanges width and height
  // about the centre.
  TextDirectionInput g;
  g.anchor = kAnchor;
  g.groupChild = true;
  g.direction = 90;
  TextDirection c = ComputeTextDirection(g);
  EXPECT_NEAR(c.x1, (576 + 144) * SlideScale, 1e-9);
  EXPECT_NEAR(c.y1, (288 - 144) * SlideScale, 1e-9);
  EXPECT_NEAR(c.x2, (1152 - 144) * SlideScale, 1e-9);
  EXPECT_NEAR(c.y2, (576 + 144) * SlideScale, 1e-9);
  // A group child turns about its own centre even by a quarter.
  SwfMatrix m = MakeTextMatrix(SwfRect(0, 0, 200, 100), 90 * 65536, true);
  EXPECT_EQ(-50 + m.translateX, 100);
  EXPECT_EQ(100 + m.translateY, 50);

  // Horizontal flip of a slide-movie shape negates the angle.
  TextDirectionInput h;
  h.anchor = kAnchor;
  h.rotation = 30 * 65536;
  h.flipH = true;
  h.slideMovie = true;
  EXPECT_EQ(ComputeTextDirection(h).angle, -30 * 65536);
  EXPECT_EQ(FontDirectionDegrees(3), 270);
  EXPECT_EQ(FontDirectionDegrees(7), 0);
}

}  // namespace

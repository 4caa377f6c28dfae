/*
 * Checks path segments as plain geometry: where transforms send their points, how long they are,
 * and which points they yield when sampled. Expected values are worked out by hand or, for the arc
 * length, summed from fine chords independently of the closed form. Later tests cover equality,
 * flags and cloning, and finally how a Path holds segments, fill and line style until a PathList
 * takes it over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "converter/geometry/Path.h"

namespace {

void ExpectPoint(const Point2D& p, double x, double y, double tol = 1e-9) {
  EXPECT_NEAR(p.GetX(), x, tol);
  EXPECT_NEAR(p.GetY(), y, tol);
}

LineSegment Line(double x0, double y0, double x1, double y1, std::uint8_t flags = PathSegment::kStroked) {
  return LineSegment(Point2D(x0, y0), Point2D(x1, y1), flags);
}

}  // namespace

TEST(PathGeometryTest, PointTransforms) {
  // Worked results for (30, 20): a flip gives 0 + 100 - 30 = 70; scaling x about 10 by 2 gives 10
  // + 20 * 2 = 50; ShearX adds (20 - 10) * 0.5 = 5 to x, and ShearY adds (30 - 10) * 0.5 = 10 to
  // y. SkewX adds y * tan(angle) = 10. The rotation turns the offset (20, 10) from its centre into
  // (10, -20).
  struct Case {
    const char* what;
    std::function<void(PathSegment&)> apply;
    double x, y;  // where (30, 20) goes
  } cases[] = {
      {"flip x", [](PathSegment& s) { s.FlipX(0, 100); }, 70, 20},
      {"flip y", [](PathSegment& s) { s.FlipY(0, 100); }, 30, 80},
      {"scale", [](PathSegment& s) { s.Scale(2, -3); }, 60, -60},
      {"translate", [](PathSegment& s) { s.Translate(-5, 5); }, 25, 25},
      {"scale x about", [](PathSegment& s) { s.ScaleXAbout(10, 2); }, 50, 20},
      {"scale y about", [](PathSegment& s) { s.ScaleYAbout(10, 0.5f); }, 30, 15},
      {"shear x", [](PathSegment& s) { s.ShearX(10, 0.5f); }, 35, 20},
      {"shear y", [](PathSegment& s) { s.ShearY(10, 0.5f); }, 30, 30},
      {"skew x", [](PathSegment& s) { s.SkewX(std::atan(0.5)); }, 40, 20},
      {"skew y", [](PathSegment& s) { s.SkewY(std::atan(0.5)); }, 30, 35},
      {"rotate about", [](PathSegment& s) { s.RotateAbout(std::numbers::pi_v<float> / 2, 10, 10); }, 20, -10},
  };
  for (const Case& c : cases) {
    // Both ends start at the same point, so a transform that reached only one of them would show.
    LineSegment l = Line(30, 20, 30, 20);
    c.apply(l);
    SCOPED_TRACE(c.what);
    // The wider tolerance allows for the transforms that take float arguments: pi / 2 as a float
    // is slightly off, and so is the rotated point.
    ExpectPoint(l.StartPoint(), c.x, c.y, 1e-5);
    ExpectPoint(l.EndPoint(), c.x, c.y, 1e-5);
  }
  LineSegment twice = Line(30, 20, 0, 0);
  twice.FlipX(0, 100);
  twice.FlipX(0, 100);
  ExpectPoint(twice.StartPoint(), 30, 20);
  LineSegment r = Line(1, 0, 1, 0);
  // Fixes the sense of rotation: a positive angle takes (1, 0) to (0, -1), not to (0, 1).
  r.RotateAbout(std::numbers::pi_v<float> / 2, 0, 0);
  ExpectPoint(r.StartPoint(), 0, -1, 1e-6);
}

// A control point left behind would bend the curve while its ends still looked right, so the inner
// points are checked here.
TEST(PathGeometryTest, TransformsReachEveryControlPoint) {
  CubicBezier c(Point2D(0, 0), Point2D(1, 2), Point2D(3, 4), Point2D(5, 6), PathSegment::kStroked);
  c.Translate(10, 100);
  Point2D p[4];
  ASSERT_EQ(c.GetPoints(p), 4);
  ExpectPoint(p[1], 11, 102);
  ExpectPoint(p[2], 13, 104);
  QuadraticBezier q(Point2D(0, 0), Point2D(1, 2), Point2D(3, 4), 0);
  q.FlipY(0, 10);
  // FlipY(0, 10) maps y to 0 + 10 - y, so 2 becomes 8 and x stays.
  ExpectPoint(q.ControlPoint(), 1, 8);
}

TEST(PathGeometryTest, WarpMovesToTheIntersectionOrAveragesBesideTheAxis) {
  // p1 = 0, p2 = 10, p4 = 20 (so Y = 20), p5 = 0.
  LineSegment l = Line(10, 5, 0, 5);
  // The points expected below are worked out without p3; 999 would show if it took part.
  l.Warp(0, 10, 999, 20, 0);
  ExpectPoint(l.StartPoint(), 20, -10);  // y = 20 - 1.5 x meets y = 10 - x
  ExpectPoint(l.EndPoint(), 0, -10);     // x = p1: mean of (-400, -10) and (400, -10)
  LineSegment high = Line(10, 5, 10, 5);
  high.Warp(0, 30, 0, 20, 0);               // p2 > p4: Y = 2 p2 - p4 = 40
  ExpectPoint(high.StartPoint(), 20, -30);  // y = 40 - 3.5 x meets y = 30 - 3 x
}

TEST(PathGeometryTest, Lengths) {
  EXPECT_DOUBLE_EQ(Line(0, 0, 30, 40).Length(), 50);
  QuadraticBezier middle(Point2D(0, 0), Point2D(50, 0), Point2D(100, 0), 0);
  EXPECT_DOUBLE_EQ(middle.Length(), 100);
  // The control point lies past the end, so the curve runs out to 150 and comes back to 100: 150 +
  // 50 = 200, not the distance of 100 between the ends.
  QuadraticBezier beyond(Point2D(0, 0), Point2D(150, 0), Point2D(100, 0), 0);
  EXPECT_DOUBLE_EQ(beyond.Length(), 200);
  // Collinear, but with the control point off the middle: the speed along the line varies, yet the
  // length is still the distance between the ends.
  QuadraticBezier uneven(Point2D(0, 0), Point2D(10, 10), Point2D(100, 100), 0);
  EXPECT_NEAR(uneven.Length(), std::sqrt(20000.0), 1e-9);

  QuadraticBezier arch(Point2D(0, 0), Point2D(50, 100), Point2D(100, 0), 0);
  double sum = 0;
  Point2D prev = arch.PointAt(0);
  for (int i = 1; i <= 100000; ++i) {
    Point2D p = arch.PointAt(i / 100000.0);
    sum += std::hypot(p.GetX() - prev.GetX(), p.GetY() - prev.GetY());
    prev = p;
  }
  EXPECT_NEAR(arch.Length(), sum, 1e-4);
  // The arch is symmetric about x = 50, so t = 0.5 also halves its length.
  EXPECT_NEAR(arch.ArcLength(0.5), sum / 2, 1e-4);

  CubicBezier straight(Point2D(0, 0), Point2D(100, 0), Point2D(200, 0), Point2D(300, 0), 0);
  EXPECT_NEAR(straight.Length(), 300, 1e-9);
}

TEST(PathGeometryTest, PointsAlongSegments) {
  ExpectPoint(Line(0, 0, 100, 50).PointAt(0.25), 25, 12.5);
  // The weights at t = 0.5 are 1/4, 1/2, 1/4: x = 25 + 25 and y = 100 / 2. For the cubic they are
  // 1/8, 3/8, 3/8, 1/8: x = 150 + 50 and y = 150 + 150.
  ExpectPoint(QuadraticBezier(Point2D(0, 0), Point2D(50, 100), Point2D(100, 0), 0).PointAt(0.5), 50, 50);
  ExpectPoint(CubicBezier(Point2D(0, 0), Point2D(0, 400), Point2D(400, 400), Point2D(400, 0), 0).PointAt(0.5),
              200, 300);
}

TEST(PathGeometryTest, FindPointAtDistance) {
  Point2D out(-1, -1);
  // A line ignores the reference point and the distance, and returns the chosen end truncated.
  Line(1.5, 2.7, 9.9, 8.1).FindPointAtDistance(0, 0, 5, out, true);
  ExpectPoint(out, 1, 2);
  Line(1.5, 2.7, 9.9, 8.1).FindPointAtDistance(0, 0, 5, out, false);
  ExpectPoint(out, 9, 8);

  // x = 80 t + 20 t^2, y = 180 t (1 - t): from the end, t = 0.41 lies 56.6
  // from the start and t = 0.40 (35.2, 43.2) is the first nearer than 56.
  QuadraticBezier q(Point2D(0, 0), Point2D(40, 90), Point2D(100, 0), 0);
  q.FindPointAtDistance(0, 0, 56, out, false);
  ExpectPoint(out, 35, 43);
  // None near: the last sample, one step short of the end because the
  // steps of 0.01 add up to a little more than 1 (t = 0.99...).
  q.FindPointAtDistance(1000, 1000, 1, out, true);
  // At t = 0.99, x = 79.2 + 19.6 = 98.8 and y = 1.78, truncated to (98, 1).
  ExpectPoint(out, 98, 1);
  q.FindPointAtDistance(1000, 1000, 1, out, false);  // t = 0.0099...
  ExpectPoint(out, 0, 1);

  CubicBezier c(Point2D(0, 0), Point2D(1, 1), Point2D(2, 2), Point2D(3, 3), 0);
  // A cubic leaves out untouched, so callers have to give it a meaningful value beforehand.
  out = Point2D(-7, -7);
  c.FindPointAtDistance(0, 0, 10, out, true);
  ExpectPoint(out, -7, -7);
}

TEST(PathGeometryTest, EqualityComparesKindAndPoints) {
  LineSegment l = Line(0, 0, 10, 10);
  QuadraticBezier q(Point2D(0, 0), Point2D(5, 5), Point2D(10, 10), 0);
  // The quadratic traces the very same line, but a different kind of segment is never equal.
  EXPECT_FALSE(l.IsEqual(q));
  EXPECT_TRUE(l.IsEqual(Line(0, 0, 10, 10, 0)));  // flags do not count
  EXPECT_FALSE(l.IsEqual(Line(0, 0, 10, 11)));
  auto copy = q.Clone();
  EXPECT_TRUE(copy->IsEqual(q));
}

TEST(PathGeometryTest, FlagsAndClones) {
  LineSegment l = Line(0, 0, 1, 1, PathSegment::kNewFigure);
  EXPECT_FALSE(l.IsStroked());
  EXPECT_TRUE(l.StartsNewFigure());
  l.SetStroked(true);
  EXPECT_EQ(l.Flags(), PathSegment::kStroked | PathSegment::kNewFigure);
  l.SetStroked(false);
  EXPECT_EQ(l.Flags(), PathSegment::kNewFigure);

  CubicBezier c(Point2D(0, 0), Point2D(0, 400), Point2D(400, 400), Point2D(400, 0), PathSegment::kStroked);
  // The cache is filled before cloning so that the copy constructor meets a non-empty one. The
  // cache holds unique_ptr pieces, which a defaulted copy could not duplicate.
  c.Approximate();
  auto copy = c.Clone();
  const auto& pieces = static_cast<CubicBezier&>(*copy).Approximation();
  ASSERT_EQ(pieces.size(), c.Approximation().size());
  for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_TRUE(pieces[i]->IsEqual(*c.Approximation()[i]));
  c.Translate(1000, 0);  // a moved curve approximates itself again
  EXPECT_NEAR(c.Approximation().front()->StartPoint().GetX(), 1000, 1e-9);
}

TEST(PathGeometryTest, PathsOwnSegmentsFillAndLineStyle) {
  PathList list;
  auto path = std::make_unique<Path>(true, false);
  EXPECT_FALSE(path->HasOwnLineStyle());
  EXPECT_FALSE(path->IsNoDash());
  path->AddSegment(std::make_unique<LineSegment>(Line(1, 1, 2, 2)));
  path->PrependSegment(std::make_unique<LineSegment>(Line(0, 0, 1, 1)));
  ASSERT_EQ(path->GetSegments().size(), 2u);
  ExpectPoint(path->GetSegments()[0]->StartPoint(), 0, 0);
  path->SetFill(std::make_unique<PathFill>(std::make_unique<PPTColor>(0xFE112233)));
  path->SetLineStyle(std::make_unique<PathLineStyle>(PPTColor(0xFE0000FF), 12.5));
  path->EnableOwnLineStyle();
  path->noDash = 1;
  PathFill copy(*path->GetFill());
  EXPECT_EQ(copy.Color().GetValue(), 0xFE112233u);
  // Copying a fill copies its colour object too; sharing it would tie the copy to the lifetime of
  // the original.
  EXPECT_NE(&copy.Color(), &path->GetFill()->Color());
  EXPECT_EQ(path->GetLineStyle()->Width(), 12.5);
  // Red sits in the lowest byte of the colour value, 0xFF in 0xFE0000FF.
  EXPECT_EQ(path->GetLineStyle()->Color().Red(), 0xFF);
  // AddPath takes ownership and returns the new number of paths. The local pointer is null from
  // here on, so the path is reached through the list afterwards.
  EXPECT_EQ(list.AddPath(std::move(path)), 1u);
  EXPECT_EQ(list.AddPath(std::make_unique<Path>(false, true)), 2u);
  EXPECT_TRUE(list.GetPaths()[0]->IsNoDash());
}

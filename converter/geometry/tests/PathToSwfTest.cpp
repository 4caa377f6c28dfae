/*
 * Follows path segments to the two things made of them: SWF edge records and dashed pieces. The
 * edge tests run ToSwfEdges with the default SwfEdgeMaker and look at the truncated deltas; the
 * cubic tests look at the lines and quadratics that stand in for the curve on both routes. The
 * dash tests pass one position by reference through successive calls, so the order of those calls
 * matters. The last test feeds in coordinates that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "converter/geometry/Path.h"
#include "converter/geometry/SwfEdgeMaker.h"

namespace {

const std::uint8_t kS = PathSegment::kStroked;

// Yields null both for a record of another kind and for a null entry, since dynamic_cast passes
// null through.
const SwfStraightEdge* AsStraight(const std::unique_ptr<SwfShapeRecord>& r) {
  return dynamic_cast<const SwfStraightEdge*>(r.get());
}

const SwfCurvedEdge* AsCurved(const std::unique_ptr<SwfShapeRecord>& r) {
  return dynamic_cast<const SwfCurvedEdge*>(r.get());
}

struct Piece {
  double x0, x1;
  bool stroked;
};

// Pieces of a horizontal outline as (from x, to x, stroked).
std::vector<Piece> Spans(const PathSegmentList& pieces) {
  std::vector<Piece> out;
  for (const auto& p : pieces) out.push_back({p->StartPoint().GetX(), p->EndPoint().GetX(), p->IsStroked()});
  return out;
}

// Pieces are compared in drawing order, and x1 may be smaller than x0 where an outline doubles
// back. The size check guards the indexing below; when it fails it leaves only this helper, and
// the calling test goes on.
void ExpectSpans(const PathSegmentList& pieces, const std::vector<Piece>& want) {
  auto got = Spans(pieces);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x0, want[i].x0, 1e-9) << i;
    EXPECT_NEAR(got[i].x1, want[i].x1, 1e-9) << i;
    EXPECT_EQ(got[i].stroked, want[i].stroked) << i;
  }
}

}  // namespace

TEST(PathToSwfTest, LinesBecomeStraightEdgesOfTruncatedPoints) {
  SwfEdgeMaker maker;
  auto edges = LineSegment(Point2D(10.7, 0), Point2D(110.2, -20.9), kS).ToSwfEdges(maker);
  ASSERT_EQ(edges.size(), 1u);
  ASSERT_TRUE(AsStraight(edges[0]));
  // Points are truncated before subtracting: 110 - 10 = 100, whereas 110.2 - 10.7 = 99.5 would
  // have given 99.
  EXPECT_EQ(AsStraight(edges[0])->Dx(), 100);
  EXPECT_EQ(AsStraight(edges[0])->Dy(), -20);

  auto none = LineSegment(Point2D(0.5, 0.7), Point2D(0.9, 0.2), kS).ToSwfEdges(maker);
  // A piece of no length still takes its place in the list, as a null entry.
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0], nullptr);
}

TEST(PathToSwfTest, QuadraticsBecomeCurvedOrStraightEdges) {
  SwfEdgeMaker maker;
  auto curved = QuadraticBezier(Point2D(0, 0), Point2D(50.9, 100.2), Point2D(100, 0), kS).ToSwfEdges(maker);
  ASSERT_TRUE(AsCurved(curved[0]));
  EXPECT_EQ(AsCurved(curved[0])->ControlDx(), 50);
  EXPECT_EQ(AsCurved(curved[0])->ControlDy(), 100);
  // The anchor delta counts from the control point, not from the start: 100 - 50 = 50 and 0 - 100
  // = -100.
  EXPECT_EQ(AsCurved(curved[0])->AnchorDx(), 50);
  EXPECT_EQ(AsCurved(curved[0])->AnchorDy(), -100);

  // Truncated, the control point (0.5, 0) falls on the start, so only the straight run to (30, 40)
  // is left.
  auto fromStart = QuadraticBezier(Point2D(0, 0), Point2D(0.5, 0), Point2D(30, 40), kS).ToSwfEdges(maker);
  ASSERT_TRUE(AsStraight(fromStart[0]));
  EXPECT_EQ(AsStraight(fromStart[0])->Dx(), 30);
  // Here the end truncates to (30, 40), the same as the control point, and the edge is again
  // straight.
  auto toEnd = QuadraticBezier(Point2D(0, 0), Point2D(30, 40), Point2D(30.2, 40.7), kS).ToSwfEdges(maker);
  ASSERT_TRUE(AsStraight(toEnd[0]));
  EXPECT_EQ(AsStraight(toEnd[0])->Dy(), 40);
  auto dot = QuadraticBezier(Point2D(1, 1), Point2D(1.2, 1), Point2D(1, 1.9), kS).ToSwfEdges(maker);
  ASSERT_EQ(dot.size(), 1u);
  EXPECT_EQ(dot[0], nullptr);
}

TEST(PathToSwfTest, DeltasBetweenFarPointsStayIn32Bits) {
  SwfEdgeMaker maker;
  // Each coordinate fits 32 bits and is kept, but their difference of 4e9 does not. Delta holds it
  // at the limit instead of letting it wrap to the opposite sign.
  auto line = LineSegment(Point2D(-2e9, 2e9), Point2D(2e9, -2e9), kS).ToSwfEdges(maker);
  ASSERT_TRUE(AsStraight(line[0]));
  EXPECT_EQ(AsStraight(line[0])->Dx(), INT32_MAX);
  EXPECT_EQ(AsStraight(line[0])->Dy(), INT32_MIN);
  auto curve = QuadraticBezier(Point2D(-2e9, 0), Point2D(2e9, 10), Point2D(-2e9, 20), kS).ToSwfEdges(maker);
  ASSERT_TRUE(AsCurved(curve[0]));
  EXPECT_EQ(AsCurved(curve[0])->ControlDx(), INT32_MAX);
  EXPECT_EQ(AsCurved(curve[0])->AnchorDx(), INT32_MIN);
  EXPECT_EQ(AsCurved(curve[0])->AnchorDy(), 10);
}

TEST(PathToSwfTest, StraightCubicBecomesLines) {
  CubicBezier shortOne(Point2D(0, 0), Point2D(200, 0), Point2D(400, 0), Point2D(600, 0), 0);
  const auto& four = shortOne.Approximation();
  ASSERT_EQ(four.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NE(dynamic_cast<LineSegment*>(four[i].get()), nullptr);
    EXPECT_DOUBLE_EQ(four[i]->StartPoint().GetX(), 150.0 * i);
    // The curve was made with no flags, yet its pieces are stroked: the approximation does not
    // carry the curve's own flags.
    EXPECT_EQ(four[i]->Flags(), kS);
  }
  CubicBezier longOne(Point2D(0, 0), Point2D(0, 2000.0 / 3), Point2D(0, 4000.0 / 3), Point2D(0, 2000), 0);
  const auto& sixteen = longOne.Approximation();
  // At 2000 units the curve is cut into 16 lines of 2000 / 16 = 125, where 600 units gave 4 lines
  // of 150.
  ASSERT_EQ(sixteen.size(), 16u);
  EXPECT_NEAR(sixteen[1]->StartPoint().GetY(), 125, 1e-9);
  SwfEdgeMaker maker;
  EXPECT_EQ(longOne.ToSwfEdges(maker).size(), 16u);
}

TEST(PathToSwfTest, ArchCubicBecomesQuadraticsThroughItsQuarterPoints) {
  CubicBezier arch(Point2D(0, 0), Point2D(0, 400), Point2D(400, 400), Point2D(400, 0), 0);
  const auto& pieces = arch.Approximation();
  ASSERT_EQ(pieces.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // The joints lie on the curve itself; only the stretches between them are approximated.
    Point2D want = arch.PointAt(i / 4.0);
    EXPECT_NEAR(pieces[i]->StartPoint().GetX(), want.GetX(), 1e-9);
    EXPECT_NEAR(pieces[i]->StartPoint().GetY(), want.GetY(), 1e-9);
    ASSERT_NE(dynamic_cast<QuadraticBezier*>(pieces[i].get()), nullptr) << i;
  }
  // First quarter (0,0) (0,100) (25,175) (62.5,225): the vertical start
  // tangent meets the end tangent (slope 4/3) at (0, 225 - 62.5 * 4/3).
  auto* q = dynamic_cast<QuadraticBezier*>(pieces[0].get());
  EXPECT_NEAR(q->ControlPoint().GetX(), 0, 1e-9);
  EXPECT_NEAR(q->ControlPoint().GetY(), 225 - 62.5 * 4 / 3, 1e-9);
  EXPECT_NEAR(q->EndPoint().GetX(), 62.5, 1e-9);

  SwfEdgeMaker maker;
  auto edges = arch.ToSwfEdges(maker);
  ASSERT_EQ(edges.size(), 4u);
  ASSERT_TRUE(AsCurved(edges[0]));
  // The control point's y of 141.67 truncates to 141 and the end (62.5, 225) to (62, 225), which
  // leaves an anchor delta of 225 - 141 = 84.
  EXPECT_EQ(AsCurved(edges[0])->ControlDy(), 141);
  EXPECT_EQ(AsCurved(edges[0])->AnchorDx(), 62);
  EXPECT_EQ(AsCurved(edges[0])->AnchorDy(), 84);
}

TEST(PathToSwfTest, DashingLines) {
  double position = 0;
  LineSegment line(Point2D(0, 0), Point2D(100, 0), kS);
  // Shares are multiplied by the scale: 0.5 * 100 makes a dash of 50, then a gap of 50.
  ExpectSpans(line.Dash(100, {0.5, 0.5}, position), {{0, 50, true}, {50, 100, false}});
  // The line used up exactly one period, so the position wraps to 0 instead of staying at 1.
  EXPECT_EQ(position, 0);

  position = 0;
  ExpectSpans(LineSegment(Point2D(0, 0), Point2D(30, 0), kS).Dash(100, {0.5, 0.5}, position),
              {{0, 30, true}});
  // The position is a share of the period, not a length: 30 / 100 = 0.3, which leaves 20 units of
  // dash for the next segment.
  EXPECT_DOUBLE_EQ(position, 0.3);
  // the next segment goes on where this one stopped
  ExpectSpans(LineSegment(Point2D(30, 0), Point2D(100, 0), kS).Dash(100, {0.5, 0.5}, position),
              {{30, 50, true}, {50, 100, false}});

  position = 0;  // an unstroked outline stays unstroked
  ExpectSpans(LineSegment(Point2D(0, 0), Point2D(100, 0), 0).Dash(100, {0.5, 0.5}, position),
              {{0, 50, false}, {50, 100, false}});

  position = 0;  // shares adding up to less than one period start it again
  ExpectSpans(line.Dash(100, {0.25, 0.25}, position),
              {{0, 25, true}, {25, 50, false}, {50, 75, true}, {75, 100, false}});
}

TEST(PathToSwfTest, DashKeepsTheStartOfAFigure) {
  double position = 0;
  auto pieces = LineSegment(Point2D(0, 0), Point2D(100, 0), kS | PathSegment::kNewFigure)
                    .Dash(100, {0.5, 0.5}, position);
  ASSERT_EQ(pieces.size(), 2u);
  // Only the first piece may open a figure; a later piece with the flag would break the outline at
  // each dash.
  EXPECT_TRUE(pieces[0]->StartsNewFigure());
  EXPECT_FALSE(pieces[1]->StartsNewFigure());
}

TEST(PathToSwfTest, UnusableDashPatternsLeaveTheSegmentWhole) {
  LineSegment line(Point2D(0, 0), Point2D(100, 0), kS);
  for (double scale : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
    double position = 0.25;
    auto pieces = line.Dash(scale, {0.5, 0.5}, position);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(pieces[0]->IsEqual(line));
    // A segment returned whole does not move the position on.
    EXPECT_EQ(position, 0.25);
  }
  double position = 0;
  EXPECT_EQ(line.Dash(100, {}, position).size(), 1u);
  EXPECT_EQ(line.Dash(100, {0, 0}, position).size(), 1u);
  // A period far too small for the segment ends in one long last piece.
  auto many = LineSegment(Point2D(0, 0), Point2D(1e9, 0), kS).Dash(1, {0.5, 0.5}, position);
  // Pieces of 0.5 units would number 2e9 here, so the cutting has to stop at a bound while the
  // last piece still reaches the end.
  EXPECT_LE(many.size(), 100001u);
  EXPECT_DOUBLE_EQ(many.back()->EndPoint().GetX(), 1e9);
}

TEST(PathToSwfTest, DashingCurves) {
  QuadraticBezier arch(Point2D(0, 0), Point2D(100, 100), Point2D(200, 0), kS);
  double length = arch.Length();
  double position = 0;
  // The period is twice the arc, so a dash of 0.25 covers half the arc. By symmetry that is t =
  // 0.5, which the bisection tries first, so the cut is far closer than its stopping tolerance.
  auto pieces = arch.Dash(2 * length, {0.25, 0.75}, position);
  ASSERT_EQ(pieces.size(), 2u);
  // a straight first piece to the middle of the arc, stroked
  ASSERT_NE(dynamic_cast<LineSegment*>(pieces[0].get()), nullptr);
  EXPECT_NEAR(pieces[0]->EndPoint().GetX(), 100, 1e-6);
  EXPECT_NEAR(pieces[0]->EndPoint().GetY(), 50, 1e-6);
  EXPECT_TRUE(pieces[0]->IsStroked());
  // the rest is the right half of the curve, in the gap
  auto* rest = dynamic_cast<QuadraticBezier*>(pieces[1].get());
  ASSERT_NE(rest, nullptr);
  // The tangent at the cut is the horizontal y = 50; it meets the end tangent from (100, 100) to
  // (200, 0) at x = 150.
  EXPECT_NEAR(rest->ControlPoint().GetX(), 150, 1e-6);
  EXPECT_NEAR(rest->ControlPoint().GetY(), 50, 1e-6);
  EXPECT_FALSE(rest->IsStroked());
  // The dash ends at 0.25, and the remaining half arc adds another quarter of the period.
  EXPECT_NEAR(position, 0.5, 1e-6);

  position = 0;  // a straight quadratic is dashed as lines
  // The control point lies beyond the end, so the outline is dashed as a line to 150 and a line
  // back to 100. The position carries over the turn: the way back falls in the gap.
  QuadraticBezier flat(Point2D(0, 0), Point2D(150, 0), Point2D(100, 0), kS);
  ExpectSpans(flat.Dash(100, {0.5, 0.5}, position),
              {{0, 50, true}, {50, 100, false}, {100, 150, true}, {150, 100, false}});

  position = 0;  // a cubic is dashed through its approximation
  // The approximation has joints at 75, 150 and 225, and pieces end there as well as at the dash
  // boundaries. That is why a gap or dash may appear as two neighbouring pieces with the same
  // state.
  CubicBezier straight(Point2D(0, 0), Point2D(100, 0), Point2D(200, 0), Point2D(300, 0), kS);
  ExpectSpans(straight.Dash(100, {0.5, 0.5}, position), {{0, 50, true},
                                                         {50, 75, false},
                                                         {75, 100, false},
                                                         {100, 150, true},
                                                         {150, 200, false},
                                                         {200, 225, true},
                                                         {225, 250, true},
                                                         {250, 300, false}});
  EXPECT_EQ(position, 0);
}

TEST(PathToSwfTest, DashedCubicPiecesCarryTheCurvesOwnFlags) {
  CubicBezier hidden(Point2D(0, 0), Point2D(100, 0), Point2D(200, 0), Point2D(300, 0),
                     PathSegment::kNewFigure);
  double position = 0;
  auto pieces = hidden.Dash(100, {0.5, 0.5}, position);
  ASSERT_FALSE(pieces.empty());
  EXPECT_TRUE(pieces[0]->StartsNewFigure());
  // The approximating lines are stroked by themselves, so the curve's missing flag has to be
  // applied to them or a hidden outline would be drawn.
  for (const auto& p : pieces) EXPECT_FALSE(p->IsStroked());
}

TEST(PathToSwfTest, ApproximationOfUnboundedCoordinatesEnds) {
  // Infinite coordinates can bring NaN into the arithmetic, where ordered comparisons are false,
  // so the subdivision must end without relying on one coming true.
  CubicBezier wild(Point2D(0, 0), Point2D(HUGE_VAL, 0), Point2D(0, -HUGE_VAL), Point2D(1e300, 1e300), kS);
  EXPECT_FALSE(wild.Approximation().empty());
  SwfEdgeMaker maker;
  wild.ToSwfEdges(maker);  // coordinates SWF cannot hold make no crash
}

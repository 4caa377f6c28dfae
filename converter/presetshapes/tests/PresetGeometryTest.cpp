#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/tests/PresetTestSupport.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/PPTColor.h"
#include <array>

namespace {

using namespace preset_test;

std::unique_ptr<PathList> Draw(int type, Shape& shape) {
  return PresetGeometry().DrawPresetShape(type, shape, nullptr, nullptr);
}

// A filled, stroked polygon of stroked lines through the corners.
void ExpectClosedPolygon(const Path& path, const Points& corners) {
  ExpectClosed(path, corners, PathSegment::kStroked);
  EXPECT_TRUE(path.IsFilled());
  EXPECT_TRUE(path.IsStroked());
}

struct PolygonCase {
  const char* what;
  int type;
  Props props;
  Points corners;
};

void RunPolygonCases(const std::vector<PolygonCase>& cases) {
  for (const PolygonCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto shape = MakeShape(c.type, kBox, c.props);
    auto list = Draw(c.type, *shape);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetPaths().size(), 1u);
    ExpectClosedPolygon(*list->GetPaths()[0], c.corners);
  }
}

}  // namespace

TEST(PresetPolygonTest, RectangleFamily) {
  RunPolygonCases({
      {"rectangle", 1, {}, {{100, 200}, {20100, 200}, {20100, 10200}, {100, 10200}}},
      {"text box", 202, {}, {{100, 200}, {20100, 200}, {20100, 10200}, {100, 10200}}},
      {"diamond", 4, {}, {{10100, 200}, {20100, 5200}, {10100, 10200}, {100, 5200}}},
      {"parallelogram", 7, {}, {{5100, 200}, {20100, 200}, {15100, 10200}, {100, 10200}}},
      {"parallelogram 10800 is 10799",
       7,
       {{327, 10800}},
       {{10099, 200}, {20100, 200}, {10101, 10200}, {100, 10200}}},
      {"parallelogram 21600 is 21799",
       7,
       {{327, 21600}},
       {{20284, 200}, {20100, 200}, {-84, 10200}, {100, 10200}}},
      {"trapezoid", 8, {}, {{100, 200}, {20100, 200}, {15100, 10200}, {5100, 10200}}},
      {"input-output ignores its value",
       111,
       {{327, 1000}},
       {{4114, 200}, {20100, 200}, {16086, 10200}, {100, 10200}}},
      {"manual operation", 119, {}, {{100, 200}, {20100, 200}, {16086, 10200}, {4114, 10200}}},
      // 64-bit products: 0x7FFFFFFF x 20000 does not fit 32 bits.
      {"huge adjust value",
       7,
       {{327, 0x7FFFFFFF}},
       {{1988410884, 200}, {20100, 200}, {-1988390684, 10200}, {100, 10200}}},
  });
}

TEST(PresetPolygonTest, FlowchartInnerLines) {
  auto shape = MakeShape(112, kBox);
  auto list = Draw(112, *shape);
  ASSERT_EQ(list->GetPaths().size(), 3u);
  EXPECT_EQ(AllPoints(*list->GetPaths()[1]), (Points{{2560, 200}, {2560, 10200}}));
  EXPECT_EQ(AllPoints(*list->GetPaths()[2]), (Points{{17640, 200}, {17640, 10200}}));
  EXPECT_FALSE(list->GetPaths()[1]->IsFilled());

  shape = MakeShape(113, kBox);
  list = Draw(113, *shape);
  ASSERT_EQ(list->GetPaths().size(), 3u);
  EXPECT_EQ(AllPoints(*list->GetPaths()[1]), (Points{{4100, 200}, {4100, 10200}}));
  EXPECT_EQ(AllPoints(*list->GetPaths()[2]), (Points{{100, 2200}, {20100, 2200}}));
}

TEST(PresetPolygonTest, TrianglesHexagonOctagonPlus) {
  RunPolygonCases({
      {"isosceles", 5, {}, {{100, 10200}, {10100, 200}, {20100, 10200}}},
      {"isosceles 10800 kept", 5, {{327, 10800}}, {{100, 10200}, {10100, 200}, {20100, 10200}}},
      {"isosceles leaning", 5, {{327, 2160}}, {{100, 10200}, {2100, 200}, {20100, 10200}}},
      {"right triangle ignores value", 6, {{327, 2160}}, {{100, 10200}, {100, 200}, {20100, 10200}}},
      {"merge upside down", 128, {{327, 2160}}, {{100, 200}, {10100, 10200}, {20100, 200}}},
      {"hexagon",
       9,
       {},
       {{100, 5200}, {5100, 200}, {15100, 200}, {20100, 5200}, {15100, 10200}, {5100, 10200}}},
      {"preparation",
       117,
       {},
       {{100, 5200}, {4127, 200}, {16073, 200}, {20100, 5200}, {16073, 10200}, {4127, 10200}}},
      // Wide box: the inset comes from the height, 5400 x 10000 / 21600.
      {"octagon wide",
       10,
       {},
       {{100, 2700},
        {2600, 200},
        {17600, 200},
        {20100, 2700},
        {20100, 7700},
        {17600, 10200},
        {2600, 10200},
        {100, 7700}}},
      {"plus",
       11,
       {{327, 10800}},
       {{100, 5200},
        {5100, 5200},
        {5100, 200},
        {15100, 200},
        {15100, 5200},
        {20100, 5200},
        {20100, 5200},
        {15100, 5200},
        {15100, 10200},
        {5100, 10200},
        {5100, 5200},
        {100, 5200}}},
  });
}

TEST(PresetPolygonTest, OctagonOnTallBoxRunsTheOtherWay) {
  auto shape = MakeShape(10, ShapeRect{0, 0, 1080, 2160});  // 3000 x 6000 twips
  auto list = Draw(10, *shape);
  ExpectClosedPolygon(
      *list->GetPaths()[0],
      {{750, 0}, {0, 750}, {0, 5250}, {750, 6000}, {2250, 6000}, {3000, 5250}, {3000, 750}, {2250, 0}});
}

TEST(PresetPolygonTest, BlockArrows) {
  RunPolygonCases({
      {"arrow",
       13,
       {},
       {{100, 2700}, {15100, 2700}, {15100, 200}, {20100, 5200}, {15100, 10200}, {15100, 7700}, {100, 7700}}},
      {"home plate", 15, {}, {{100, 200}, {15100, 200}, {20100, 5200}, {15100, 10200}, {100, 10200}}},
      {"chevron",
       55,
       {},
       {{100, 200}, {15100, 200}, {20100, 5200}, {15100, 10200}, {100, 10200}, {5100, 5200}}},
      {"down arrow",
       67,
       {},
       {{5100, 200}, {15100, 200}, {15100, 7700}, {20100, 7700}, {10100, 10200}, {100, 7700}, {5100, 7700}}},
      // The notch lies W/8 from the left edge.
      {"notched arrow",
       94,
       {},
       {{100, 2700},
        {15100, 2700},
        {15100, 200},
        {20100, 5200},
        {15100, 10200},
        {15100, 7700},
        {100, 7700},
        {2600, 5200}}},
      {"left-right arrow",
       69,
       {},
       {{100, 5200},
        {5100, 200},
        {5100, 2700},
        {15100, 2700},
        {15100, 200},
        {20100, 5200},
        {15100, 10200},
        {15100, 7700},
        {5100, 7700},
        {5100, 10200}}},
      // k = 21600 (9275 - 18430 + 21600) / 18430 = 14585, xs = 100 + 11523.
      {"bent-up arrow",
       90,
       {},
       {{100, 10200},
        {100, 6952},
        {11623, 6952},
        {11623, 3556},
        {8687, 3556},
        {14393, 200},
        {20100, 3556},
        {17164, 3556},
        {17164, 10200}}},
  });
}

TEST(PresetPolygonTest, BlockArrowEdgeValuesStayFinite) {
  // adjust2Value 0 on the bent-up arrow and a3 = 0 on the left-right-up
  // arrow divide by zero in their formulas.
  for (auto [type, props] :
       {std::pair<int, Props>{90, {{328, 0}}}, {182, {{329, 0}}}, {182, {{327, 21600}}}}) {
    auto shape = MakeShape(type, kBox, props);
    auto list = Draw(type, *shape);
    const auto& segs = list->GetPaths()[0]->GetSegments();
    EXPECT_EQ(segs.size(), type == 90 ? 9u : 17u);
    for (const auto& s : segs) {
      EXPECT_TRUE(std::isfinite(s->StartPoint().GetX()) && std::isfinite(s->StartPoint().GetY()));
      EXPECT_LT(std::abs(s->StartPoint().GetY()), 1e7) << type;
    }
  }
}

TEST(PresetPolygonTest, ExtremeAdjustValuesGiveFiniteCorners) {
  // Products of the largest adjust values with the box exceed 64 bits in
  // the bent-up arrow's step and the notched arrow's notch.
  const uint32_t big = 0x7FFFFFFF;
  for (auto [type, props] : {std::pair<int, Props>{90, {{327, big}, {328, 1}}},
                             {94, {{327, 0x80000000}, {328, big}}},
                             {76, {{327, big}, {328, big}, {329, big}}},
                             {182, {{327, big}, {328, 0x80000000}}},
                             {59, {{327, big}}}}) {
    auto shape = MakeShape(type, kBox, props);
    auto list = Draw(type, *shape);
    for (const auto& [x, y] : AllPoints(*list->GetPaths()[0]))
      ASSERT_TRUE(std::isfinite(x) && std::isfinite(y)) << type;
  }
}

TEST(PresetPolygonTest, SealsUsePiAsFivePlaces) {
  // Seal4 on the square: outer corners on the axes, inner ones at 45
  // degrees with radius 10800 - 8100.
  auto shape = MakeShape(187, kSquare);
  auto list = Draw(187, *shape);
  const Points corners = Starts(*list->GetPaths()[0]);
  ASSERT_EQ(corners.size(), 8u);
  EXPECT_EQ(corners[0], std::make_pair(0.0, 10800.0));
  // cos(3.14159 / 4) x 2700 = 1909.19..., so 10800 - 1909.19 truncates to 8890.
  EXPECT_EQ(corners[1], std::make_pair(8890.0, 8890.0));
  // At 3.14159 / 2 the cosine is 2.65e-6, not 0: 10800 - 10800 cos gives 10799.97.
  EXPECT_EQ(corners[2], std::make_pair(10799.0, 0.0));
}

TEST(PresetEllipseTest, EightQuadraticsThroughTruncatedSteps) {
  auto shape = MakeShape(124, kBox);
  auto list = Draw(124, *shape);
  ASSERT_EQ(list->GetPaths().size(), 3u);
  const Points p = {{17170, 8735}, {14240, 10200}, {10100, 10200}, {5960, 10200}, {3030, 8735}, {100, 7270},
                    {100, 5200},   {100, 3130},    {3030, 1665},   {5960, 200},   {10100, 200}, {14240, 200},
                    {17170, 1665}, {20100, 3130},  {20100, 5200},  {20100, 7270}, {17170, 8735}};
  Points expected;
  for (int i = 0; i < 8; ++i) expected.insert(expected.end(), {p[2 * i], p[2 * i + 1], p[2 * i + 2]});
  EXPECT_EQ(AllPoints(*list->GetPaths()[0]), expected);
  EXPECT_EQ(AllPoints(*list->GetPaths()[1]), (Points{p[2], p[10]}));
  EXPECT_EQ(AllPoints(*list->GetPaths()[2]), (Points{p[6], p[14]}));

  shape = MakeShape(123, kBox);
  list = Draw(123, *shape);
  EXPECT_EQ(AllPoints(*list->GetPaths()[1]), (Points{p[0], p[8]}));
  EXPECT_EQ(AllPoints(*list->GetPaths()[2]), (Points{p[4], p[12]}));
}

TEST(PresetEllipseTest, QuarterArcSteps) {
  // From (cx + rx, cy) to (cx, cy - ry) counter-clockwise: one quarter, two
  // quadratics; the direction points lie on the tangents.
  Path path(false, true);
  Point2D startDir, endDir;
  PresetGeometry::AddEllipticArc(21600, 21600, 0, 0, 0, 21600, 21600, 21600, path, true, &startDir, &endDir,
                                 true, true);
  const auto& segs = path.GetSegments();
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0]->StartPoint(), Point2D(21600, 21600));
  EXPECT_EQ(segs[0]->Flags(), PathSegment::kStroked | PathSegment::kNewFigure);
  EXPECT_EQ(segs[1]->Flags(), PathSegment::kStroked);
  Point2D pts[4];
  segs[0]->GetPoints(pts);
  EXPECT_EQ(pts[1], Point2D(21600, 12652));
  EXPECT_EQ(pts[2], Point2D(15273, 6326));
  EXPECT_EQ(startDir, Point2D(21600, 12652));
  EXPECT_NEAR(segs[1]->EndPoint().GetX(), 0, 1e-9);
  EXPECT_NEAR(segs[1]->EndPoint().GetY(), 0, 1e-9);
  EXPECT_EQ(endDir, Point2D(8947, 0));

  Path full(true, true);
  PresetGeometry::AddEllipticArc(100, 0, 100, 0, 100, 50, 100, 50, full, true, nullptr, nullptr, false, true);
  EXPECT_EQ(full.GetSegments().size(), 8u);  // four quarter turns
}

namespace {

// A horizontal line from (100, 200) to (20100, 200).
constexpr ShapeRect kFlat{36, 72, 7236, 72};

}  // namespace

TEST(PresetLineEndTest, FiveKindsAtTheEndOfAFlatLine) {
  struct Case {
    const char* what;
    uint32_t kind;
    bool filled;
    Points points;  // every point of the head's segments
    std::vector<uint8_t> flags;
  } cases[] = {
      // L 160, W 80: beta = 30 degrees.
      {"triangle",
       1,
       true,
       {{20100, 200}, {19961, 280}, {19961, 280}, {19961, 120}, {19961, 120}, {20100, 200}},
       {1, 1, 1}},
      // L 140, notch 90.
      {"stealth",
       2,
       true,
       {{20100, 200},
        {19985, 280},
        {19985, 280},
        {20010, 200},
        {20010, 200},
        {19985, 120},
        {19985, 120},
        {20100, 200}},
       {1, 1, 1, 1}},
      // P = Q = 80 about the tip.
      {"diamond",
       3,
       true,
       {{20180, 200},
        {20100, 120},
        {20100, 120},
        {20020, 200},
        {20020, 200},
        {20100, 280},
        {20100, 280},
        {20180, 200}},
       {1, 1, 1, 1}},
      // L 260, W 80: two strokes, the second starting a new figure.
      {"open", 5, false, {{20100, 200}, {19852, 280}, {20100, 200}, {19852, 120}}, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shape = MakeShape(20, kFlat, {{465, c.kind}});
    auto list = Draw(20, *shape);
    ASSERT_EQ(list->GetPaths().size(), 2u);
    EXPECT_EQ(AllPoints(*list->GetPaths()[0]), (Points{{100, 200}, {20100, 200}}));
    const Path& head = *list->GetPaths()[1];
    EXPECT_EQ(AllPoints(head), c.points);
    std::vector<uint8_t> flags;
    for (const auto& s : head.GetSegments()) flags.push_back(s->Flags());
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(head.IsFilled(), c.filled);
    EXPECT_TRUE(head.IsNoDash());
    ASSERT_EQ(head.GetFill() != nullptr, c.filled);
    if (c.filled) {
      // The default line colour 0xFE000000 has the scheme bit (0x08000000)
      // set, so its top byte stays.
      EXPECT_EQ(head.GetFill()->Color().GetValue(), 0xFE000000u);
    }
  }
}

TEST(PresetLineEndTest, OvalKeepsItsAxesAndLineWidthScalesHeads) {
  // Oval, medium classes: 100 by 100 about the tip; steps 14 and 20.
  auto shape = MakeShape(20, kFlat, {{465, 4}, {448, 0x0000FF}});
  auto list = Draw(20, *shape);
  const Path& head = *list->GetPaths()[1];
  ASSERT_EQ(head.GetSegments().size(), 8u);
  EXPECT_EQ(AllPoints(head)[0], std::make_pair(20050.0, 200.0));
  EXPECT_EQ(AllPoints(head)[1], std::make_pair(20050.0, 180.0));
  EXPECT_EQ(AllPoints(head)[2], std::make_pair(20064.0, 166.0));
  EXPECT_EQ(AllPoints(head)[23], std::make_pair(20050.0, 200.0));
  EXPECT_EQ(head.GetFill()->Color().GetValue(), 0xFF0000FFu);

  // 1 point: half size; 2 points: the size of 0.75 point.
  EXPECT_EQ(PresetGeometry::ReadLineEnds(*MakeShape(20, kFlat, {{465, 1}, {459, 12700}}), nullptr, nullptr).end.length, 80);
  EXPECT_EQ(PresetGeometry::ReadLineEnds(*MakeShape(20, kFlat, {{465, 1}, {459, 25400}}), nullptr, nullptr).end.length, 160);
  // Kinds 0 and 5 make no colour.
  EXPECT_EQ(PresetGeometry::ReadLineEnds(*MakeShape(20, kFlat, {{464, 5}}), nullptr, nullptr).color, nullptr);
}

// A line whose colour names a scheme slot gets heads of that slot's colour
// in the slide's scheme, fully opaque, whichever drawer draws the line.
TEST(PresetLineEndTest, SchemeColouredLineHasHeadsOfTheSchemeColour) {
  SlidePersistRef ref;
  ref.slideId = 256;
  NormalSlide slide(ref, 0, nullptr);
  slide.GetColorSchemes().Add(
      std::make_unique<ColorScheme>(std::array<uint32_t, 8>{0, 1, 2, 3, 4, 5, 0xFE0000FF, 7}));
  const uint32_t red = 0xFF0000FF;
  for (int type : {20, 32, 19}) {  // line, straight connector, arc
    SCOPED_TRACE(type);
    auto shape = MakeShape(type, kFlat, {{465, 1}, {448, 0x08000006}});
    auto list = PresetGeometry().DrawPresetShape(type, *shape, nullptr, &slide);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetPaths().size(), 2u);
    const Path& head = *list->GetPaths().back();
    ASSERT_NE(head.GetFill(), nullptr);
    EXPECT_EQ(head.GetFill()->Color().GetValue(), red);
  }
  const LineEnds ends = PresetGeometry::ReadLineEnds(*MakeShape(20, kFlat, {{464, 2}, {448, 0x08000006}}),
                                                     nullptr, &slide);
  ASSERT_NE(ends.color, nullptr);
  EXPECT_EQ(ends.color->GetValue(), red);
}

TEST(PresetLineEndTest, HeadOfNoLengthStaysOnTheTip) {
  // A length class outside the table gives L = 0.
  auto shape = MakeShape(20, kFlat, {{465, 1}, {469, 7}});
  auto list = Draw(20, *shape);
  for (const auto& [x, y] : AllPoints(*list->GetPaths()[1]))
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(20100.0, 200.0));
}

TEST(PresetConnectorTest, LinesAndBentConnectors) {
  struct Case {
    const char* what;
    int type;
    Props props;
    Points corners;
  } cases[] = {
      {"line", 20, {}, {{100, 200}, {20100, 10200}}},
      {"straight connector", 32, {}, {{100, 200}, {20100, 10200}}},
      {"bent 2", 33, {}, {{100, 200}, {20100, 200}, {20100, 10200}}},
      {"bent 3", 34, {{327, 5400}}, {{100, 200}, {5100, 200}, {5100, 10200}, {20100, 10200}}},
      {"bent 4", 35, {}, {{100, 200}, {10100, 200}, {10100, 5200}, {20100, 5200}, {20100, 10200}}},
      {"bent 5",
       36,
       {{329, 16200}},
       {{100, 200}, {10100, 200}, {10100, 5200}, {15100, 5200}, {15100, 10200}, {20100, 10200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shape = MakeShape(c.type, kBox, c.props);
    auto list = Draw(c.type, *shape);
    ASSERT_EQ(list->GetPaths().size(), 1u);  // no line ends asked for
    const Path& line = *list->GetPaths()[0];
    EXPECT_TRUE(line.IsFilled() && line.IsStroked());
    Points pts = Starts(line);
    pts.emplace_back(line.GetSegments().back()->EndPoint().GetX(),
                     line.GetSegments().back()->EndPoint().GetY());
    EXPECT_EQ(pts, c.corners);
  }
}

TEST(PresetConnectorTest, BentHeadsPointAlongTheirSegments) {
  // End head at (20100, 10200) from (5100, 10200): horizontal, so its rear
  // corners lie 139 to the left; start head at (100, 200) from (5100, 200).
  auto shape = MakeShape(34, kBox, {{327, 5400}, {464, 1}, {465, 1}});
  auto list = Draw(34, *shape);
  ASSERT_EQ(list->GetPaths().size(), 3u);
  EXPECT_EQ(Starts(*list->GetPaths()[1]), (Points{{20100, 10200}, {19961, 10280}, {19961, 10120}}));
  EXPECT_EQ(Starts(*list->GetPaths()[2]), (Points{{100, 200}, {238, 120}, {238, 280}}));
}

TEST(PresetConnectorTest, CurvedConnectorFiveScalesTheSumOnce) {
  // L = 0, W = 5: x1 = 1, x3 = 2 and xm = (4 + 0) / 2 = 2, not (1 + 2) / 2.
  // The third arc, from xm to x3, has no width and becomes one line.
  auto shape = MakeShape(40, ShapeRect{0, 0, 2, 7776}, {{327, 6912}, {328, 10800}, {329, 11232}});
  auto list = Draw(40, *shape);
  const auto& segs = list->GetPaths()[0]->GetSegments();
  ASSERT_EQ(segs.size(), 7u);
  EXPECT_NEAR(segs[1]->EndPoint().GetX(), 1, 1e-9);
  EXPECT_NEAR(segs[1]->EndPoint().GetY(), 5400, 1e-9);
  EXPECT_NEAR(segs[3]->EndPoint().GetX(), 2, 1e-9);
  EXPECT_NEAR(segs[3]->EndPoint().GetY(), 10800, 1e-9);
  EXPECT_EQ(segs[4]->StartPoint(), Point2D(2, 10800));
  EXPECT_EQ(segs[4]->EndPoint(), Point2D(2, 16200));
  EXPECT_NEAR(segs[6]->EndPoint().GetX(), 5, 1e-9);
  EXPECT_NEAR(segs[6]->EndPoint().GetY(), 21600, 1e-9);
}

TEST(PresetArcTest, PieOutlineWithHeadsAtBothEnds) {
  // The default quarter ellipse on the square: from (21600, 21600) up to
  // (0, 0) about (0, 21600); the two closing lines are not drawn.
  auto shape = MakeShape(19, kSquare, {{464, 1}, {465, 1}});
  auto list = Draw(19, *shape);
  ASSERT_EQ(list->GetPaths().size(), 3u);
  const auto& segs = list->GetPaths()[0]->GetSegments();
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_EQ(segs[0]->StartPoint(), Point2D(21600, 21600));
  EXPECT_EQ(segs[2]->StartPoint(), Point2D(0, 0));
  EXPECT_EQ(segs[2]->EndPoint(), Point2D(0, 21600));
  EXPECT_EQ(segs[3]->EndPoint(), Point2D(21600, 21600));
  EXPECT_EQ(segs[2]->Flags(), 0);
  EXPECT_EQ(segs[3]->Flags(), 0);
  // The end head sits on S1 = (21600, 21600), the start head on S0 = (0, 0).
  EXPECT_EQ(list->GetPaths()[1]->GetSegments()[0]->StartPoint(), Point2D(21600, 21600));
  EXPECT_EQ(list->GetPaths()[2]->GetSegments()[0]->StartPoint(), Point2D(0, 0));
  // The end head's reference point is the far end of the arc's last piece,
  // about (0, 0): its corners straddle the diagonal.
  const Point2D c1 = list->GetPaths()[1]->GetSegments()[1]->StartPoint();
  const Point2D c2 = list->GetPaths()[1]->GetSegments()[2]->StartPoint();
  EXPECT_NEAR(c1.GetX(), 21445, 1);
  EXPECT_NEAR(c1.GetY(), 21558, 1);
  EXPECT_NEAR(c2.GetX(), 21558, 1);
  EXPECT_NEAR(c2.GetY(), 21445, 1);
}

TEST(PresetArcTest, ConnectionSitesSetTheEndPoints) {
  auto shape = MakeShape(19, kSquare);
  // S0 = (0, 0) and S1 = (21600, 0) as signed 32-bit pairs: the undrawn
  // edges run S0 -> centre -> S1.
  AddComplex(*shape, 337, ArrayBytes({0, 0, 0, 0, 0x5460, 0, 0, 0}, 2, 8));
  auto list = Draw(19, *shape);
  const auto& segs = list->GetPaths()[0]->GetSegments();
  ASSERT_GE(segs.size(), 2u);
  EXPECT_EQ(segs[segs.size() - 2]->StartPoint(), Point2D(0, 0));
  EXPECT_EQ(segs[segs.size() - 1]->StartPoint(), Point2D(0, 21600));
  EXPECT_EQ(segs[segs.size() - 1]->EndPoint(), Point2D(21600, 0));

  // An array too short for two points keeps the default ends.
  shape = MakeShape(19, kSquare);
  AddComplex(*shape, 337, ArrayBytes({0x5460, 0}, 2, 8));
  list = Draw(19, *shape);
  EXPECT_EQ(list->GetPaths()[0]->GetSegments().front()->StartPoint(), Point2D(21600, 21600));
}

TEST(PresetRingTest, DonutAndNoSmokingStayFinite) {
  for (uint32_t a : {5400u, 10800u, 9000u, 20000u}) {
    for (int type : {23, 57}) {
      SCOPED_TRACE(testing::Message() << type << " " << a);
      auto shape = MakeShape(type, kBox, {{327, a}});
      auto list = Draw(type, *shape);
      ASSERT_EQ(list->GetPaths().size(), 1u);
      for (const auto& [x, y] : AllPoints(*list->GetPaths()[0]))
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
    }
  }
  // The donut: the outer ellipse counter-clockwise from the top, then the
  // inner one clockwise as a new figure.
  auto shape = MakeShape(23, kBox);
  auto list = Draw(23, *shape);
  const auto& segs = list->GetPaths()[0]->GetSegments();
  ASSERT_EQ(segs.size(), 16u);
  EXPECT_EQ(segs[0]->StartPoint(), Point2D(10100, 200));
  EXPECT_EQ(segs[8]->StartPoint(), Point2D(10100, 2700));
  EXPECT_EQ(segs[8]->Flags(), PathSegment::kStroked | PathSegment::kNewFigure);
  EXPECT_LT(segs[0]->EndPoint().GetX(), 10100);  // counter-clockwise from the top turns left
  EXPECT_GT(segs[8]->EndPoint().GetX(), 10100);  // clockwise turns right
}

TEST(PresetFreeformTest, CurvesFromVertexAndSegmentTables) {
  // move-to, marker, curve-to, marker, curve-to, close, end over seven
  // vertices whose last equals the first: two cubics, no closing edge.
  auto shape = MakeShape(0, kSquare, {{324, 4}});
  AddComplex(*shape, 325, ArrayBytes({0, 0, 100, 0, 200, 100, 200, 200, 200, 300, 100, 400, 0, 0}, 7, 4));
  AddComplex(*shape, 326, ArrayBytes({0x4000, 0xAA00, 0x2001, 0xAA00, 0x2001, 0x6001, 0x8000}, 7, 2));
  auto list = Draw(0, *shape);
  ASSERT_EQ(list->GetPaths().size(), 1u);
  EXPECT_EQ(AllPoints(*list->GetPaths()[0]),
            (Points{{0, 0}, {100, 0}, {200, 100}, {200, 200}, {200, 200}, {200, 300}, {100, 400}, {0, 0}}));

  // Two figures of lines; the second begins after the first one's last
  // vertex, and each is closed by an undrawn edge.
  shape = MakeShape(0, kSquare, {{324, 4}, {322, 10800}});
  AddComplex(*shape, 325, ArrayBytes({0, 0, 100, 0, 100, 100, 500, 500, 600, 500, 600, 600}, 6, 4));
  AddComplex(*shape, 326, ArrayBytes({0x4000, 0xAA00, 0x0002, 0x4000, 0xAA00, 0x0002, 0x8000}, 7, 2));
  list = Draw(0, *shape);
  ASSERT_EQ(list->GetPaths().size(), 2u);
  EXPECT_EQ(Starts(*list->GetPaths()[0]), (Points{{0, 0}, {200, 0}, {200, 100}}));
  EXPECT_EQ(list->GetPaths()[0]->GetSegments()[2]->Flags(), 0);
  EXPECT_EQ(Starts(*list->GetPaths()[1]), (Points{{1000, 500}, {1200, 500}, {1200, 600}}));
}

TEST(PresetFreeformTest, CountsAreHeldAgainstTheArrays) {
  // Both tables claim far more entries than they hold, and the segment
  // table has no end command.
  auto shape = MakeShape(0, kSquare, {{324, 4}, {465, 1}});
  AddComplex(*shape, 325, ArrayBytes({0, 0, 100, 0, 100, 100}, 60000, 4));
  AddComplex(*shape, 326, ArrayBytes({0x4000, 0xAA00, 0x00FF, 0xAA00, 0x20FF}, 60000, 2));
  auto list = Draw(0, *shape);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Starts(*list->GetPaths()[0]), (Points{{0, 0}, {100, 0}, {100, 100}}));

  // Without tables, or with a shapePath of 1, or an all-zero anchor: one
  // empty path.
  std::vector<std::unique_ptr<Shape>> plain;
  plain.push_back(MakeShape(0, kSquare, {{324, 4}}));
  plain.push_back(MakeShape(0, kSquare, {{324, 1}}));
  plain.push_back(MakeShape(0, ShapeRect{}, {{324, 4}}));
  for (const auto& s : plain) {
    list = Draw(0, *s);
    ASSERT_EQ(list->GetPaths().size(), 1u);
    EXPECT_TRUE(list->GetPaths()[0]->GetSegments().empty());
    EXPECT_FALSE(list->GetPaths()[0]->IsFilled());
  }
}

TEST(PresetDispatchTest, TypesWithoutDrawerGiveNull) {
  for (int type : {14, 18, 24, 75, 129, 201, 255, -1}) {
    auto shape = MakeShape(type, kBox);
    EXPECT_EQ(Draw(type, *shape), nullptr) << type;
  }
  // A picture frame without fill booleans counts as not filled.
  EXPECT_FALSE(PresetGeometry::MakeFrame(*MakeShape(75, kBox), nullptr, nullptr).filled);
  EXPECT_TRUE(PresetGeometry::MakeFrame(*MakeShape(1, kBox), nullptr, nullptr).filled);
}

TEST(PresetDispatchTest, BackgroundShapesAreFilledAndScaledBack) {
  Presentation presentation;
  presentation.xScale = 2.0, presentation.yScale = 4.0;
  auto shape = std::make_unique<Shape>(1, Shape::kBackgroundFlag, 1);
  shape->SetBounds(kBox);
  shape->SetPropertyTable(std::make_unique<HashTable>());
  shape->GetPropertyTable()->AddEntry(std::make_unique<HashTableEntry>(Shape::kFillBooleansProperty, 0));
  const PresetFrame f = PresetGeometry::MakeFrame(*shape, &presentation, nullptr);
  EXPECT_TRUE(f.filled);
  EXPECT_EQ(f.right, 100 + 20000 / 2);
  EXPECT_EQ(f.bottom, 200 + 10000 / 4);
  auto list = PresetGeometry().DrawPresetShape(1, *shape, &presentation, nullptr);
  ExpectClosedPolygon(*list->GetPaths()[0], {{100, 200}, {10100, 200}, {10100, 2700}, {100, 2700}});
  // Block-arrow corners come from the same scaled rectangle.
  Point2D corners[PresetGeometry::kMaxBlockArrowCorners];
  ASSERT_EQ(PresetGeometry::GetBlockArrowVertices(15, corners, *shape, &presentation), 5);
  EXPECT_EQ(corners[2], Point2D(10100, 1450));
}

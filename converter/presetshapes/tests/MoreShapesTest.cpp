// The second dispatcher's own drawers: line callouts and the elliptic
// wedge, rounded rectangles, cans and curved flowchart symbols, the further
// block arrows and the irregular seals. Expected points are worked from the
// drawers' formulas for the box below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/tests/PresetTestSupport.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Shape.h"

namespace {

using namespace preset_test;

// 36 master units are 100 twips.
constexpr ShapeRect kHundred{0, 0, 36, 36};

std::unique_ptr<PathList> Draw(int type, const ShapeRect& anchor, const Props& props = {}) {
  auto shape = MakeShape(type, anchor, props);
  return PresetGeometry().DrawPresetShape(type, *shape, nullptr, nullptr);
}

// The straight segments only, as (start, end) pairs.
std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> Lines(const Path& path) {
  std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> out;
  for (const auto& s : path.GetSegments())
    if (dynamic_cast<const LineSegment*>(s.get())) out.emplace_back(P(s->StartPoint()), P(s->EndPoint()));
  return out;
}

// Each segment starts where the last one ended (arcs end on their exact
// angle, so within a unit), and every point is finite.
void ExpectConnected(const Path& path, double slack = 1.5) {
  const auto& segs = path.GetSegments();
  for (size_t i = 0; i < segs.size(); ++i) {
    Point2D pts[4];
    const int n = segs[i]->GetPoints(pts);
    for (int j = 0; j < n; ++j) ASSERT_TRUE(std::isfinite(pts[j].GetX()) && std::isfinite(pts[j].GetY()));
    if (i == 0) continue;
    EXPECT_NEAR(segs[i]->StartPoint().GetX(), segs[i - 1]->EndPoint().GetX(), slack) << "segment " << i;
    EXPECT_NEAR(segs[i]->StartPoint().GetY(), segs[i - 1]->EndPoint().GetY(), slack) << "segment " << i;
  }
}

// An arc starts and ends at the points of its angles, within a unit or so
// of the whole-number points it was asked for.
void ExpectNear(const Point2D& p, std::pair<double, double> q, double slack = 1.0) {
  EXPECT_NEAR(p.GetX(), q.first, slack);
  EXPECT_NEAR(p.GetY(), q.second, slack);
}

}  // namespace

TEST(SecondDispatcherTest, DrawsItsRowsAndNothingElse) {
  for (int type :
       {2, 116, 176, 22, 132, 41, 43, 52, 178, 181, 63, 71, 72, 91, 93, 99, 101, 102, 105, 122, 135})
    EXPECT_NE(Draw(type, kBox), nullptr) << type;
  for (int type : {0, 1, 14, 18, 24, 31, 75, 129, 136, 175, 182, 201, 203, 1000, -5}) {
    auto shape = MakeShape(type, kBox);
    EXPECT_EQ(PresetGeometry().DrawMorePresetShapes(type, *shape, nullptr, nullptr), nullptr) << type;
  }
}

TEST(LineCalloutTest, BoxPointerAndAccentBar) {
  struct Case {
    const char* what;
    int type;
    Props props;
    bool boxStroked;
    Points pointer;
    bool bar;
  };
  // X(-1029) = 100 - 952, Y(25400) = 200 + 11759, Y(5400) = 2700.
  const std::vector<Case> cases = {
      {"callout 1 defaults", 41, {}, false, {{-852, 11959}, {-852, 2700}}, false},
      {"accent callout 1", 44, {}, false, {{-852, 11959}, {-852, 2700}}, true},
      {"border callout 1", 47, {}, true, {{-852, 11959}, {-852, 2700}}, false},
      {"accent border callout 1", 50, {}, true, {{-852, 11959}, {-852, 2700}}, true},
      {"90-degree callout keeps its own second default", 178, {}, false, {{-852, 2700}, {-852, 2700}}, false},
      {"90-degree accent callout has no bar",
       179,
       {{328, 25400}},
       false,
       {{-852, 11959}, {-852, 2700}},
       false},
      {"90-degree accent border callout", 181, {}, true, {{-852, 2700}, {-852, 2700}}, false},
      {"two segments", 45, {}, false, {{-852, 11959}, {-2519, 2700}, {-852, 2700}}, true},
      {"three segments", 52, {}, true, {{21052, 11959}, {21978, 10200}, {21978, 2237}, {21052, 2237}}, true},
      {"adjust values move the pointer",
       42,
       {{327, 0}, {328, 21600}, {329, 10800}, {330, 0}, {331, 21600}, {332, 10800}},
       false,
       {{100, 10200}, {10100, 200}, {20100, 5200}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = Draw(c.type, kBox, c.props);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetPaths().size(), c.bar ? 3u : 2u);
    const Path& box = *list->GetPaths()[0];
    EXPECT_TRUE(box.IsFilled());
    EXPECT_EQ(box.IsStroked(), c.boxStroked);
    EXPECT_EQ(Walk(box), (Points{{100, 200}, {20100, 200}, {20100, 10200}, {100, 10200}, {100, 200}}));
    const Path& pointer = *list->GetPaths()[1];
    EXPECT_FALSE(pointer.IsFilled());
    EXPECT_EQ(Walk(pointer), c.pointer);
    if (c.bar) {
      const double x = c.pointer.back().first;
      EXPECT_EQ(Walk(*list->GetPaths()[2]), (Points{{x, 200}, {x, 10200}}));
    }
  }
}

TEST(EllipseWedgeCalloutTest, WedgeBaseOnTheEllipse) {
  struct Case {
    const char* what;
    ShapeRect anchor;
    Props props;
    std::pair<double, double> tip, p1, p2;
  };
  const std::vector<Case> cases = {
      // k = 2: the height is stretched to the width.
      {"defaults, below left", kBox, {}, {1025, 12051}, {6310, 9827}, {3057, 8749}},
      // dx = 0 with the tip above: the wedge's angle is 1.570795.
      {"straight above",
       kBox,
       {{327, 10800}, {328, uint32_t(-5000)}},
       {10100, -2114},
       {8149, 296},
       {12050, 296}},
      // A square takes the wide branch with k = 1; the tip on the right.
      {"square, tip to the right", kHundred, {{327, 43200}, {328, 10800}}, {200, 50}, {99, 40}, {99, 59}},
      // A tip on the centre points along the x axis.
      {"tip on the centre", kHundred, {{327, 10800}, {328, 10800}}, {50, 50}, {99, 40}, {99, 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = Draw(63, c.anchor, c.props);
    ASSERT_EQ(list->GetPaths().size(), 1u);
    const Path& path = *list->GetPaths()[0];
    ExpectConnected(path);
    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, c.tip);
    EXPECT_EQ(lines[0].second, c.p1);
    EXPECT_EQ(lines[1].first, c.p2);
    EXPECT_EQ(lines[1].second, c.tip);
  }
}

TEST(EllipseWedgeCalloutTest, FlatEllipseStaysFinite) {
  // No height: the half height is 0, so there is nothing to stretch by.
  for (ShapeRect anchor :
       {ShapeRect{36, 72, 7236, 72}, ShapeRect{36, 72, 36, 3672}, ShapeRect{36, 72, 36, 72}}) {
    auto list = Draw(63, anchor);
    ASSERT_NE(list, nullptr);
    ExpectAllFinite(*list);
    EXPECT_GE(list->GetPaths()[0]->GetSegments().size(), 2u);
  }
}

TEST(RoundRectangleTest, WalkAccumulatesTruncation) {
  // 100 x 100 with adjust 3600: rx = 16.67, so the top edge runs from 16 to
  // trunc(16 + 66.67) = 82, and the walk drifts as it goes round.
  auto list = Draw(2, kHundred);
  const Path& path = *list->GetPaths()[0];
  EXPECT_TRUE(path.IsFilled() && path.IsStroked());
  ASSERT_EQ(path.GetSegments().size(), 12u);
  EXPECT_EQ(Walk(path), (Points{{16, 0},
                                {82, 0},
                                {92, 4},
                                {96, 14},
                                {96, 80},
                                {91, 90},
                                {79, 94},
                                {12, 94},
                                {0, 89},
                                {-4, 77},
                                {-4, 10},
                                {0, -1},
                                {16, 0}}));
  const auto* corner = dynamic_cast<const QuadraticBezier*>(path.GetSegments()[1].get());
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(P(corner->ControlPoint()), (std::pair<double, double>{88, 0}));
  const auto* last = dynamic_cast<const QuadraticBezier*>(path.GetSegments()[11].get());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(P(last->ControlPoint()), (std::pair<double, double>{4, -5}));
  for (const auto& s : path.GetSegments()) EXPECT_EQ(s->Flags(), PathSegment::kStroked);
}

TEST(RoundRectangleTest, AdjustValuesAndTheFlowchartForms) {
  // Adjust 0: the plain rectangle, its corners of no size.
  EXPECT_EQ(Walk(*Draw(2, kHundred, {{327, 0}})->GetPaths()[0]), (Points{{0, 0},
                                                                         {100, 0},
                                                                         {100, 0},
                                                                         {100, 0},
                                                                         {100, 100},
                                                                         {100, 100},
                                                                         {100, 100},
                                                                         {0, 100},
                                                                         {0, 100},
                                                                         {0, 100},
                                                                         {0, 0},
                                                                         {0, 0},
                                                                         {0, 0}}));
  // The terminator ignores its adjust value; its ends are half ellipses, so
  // the vertical sides have no length.
  const Points terminator = Walk(*Draw(116, kHundred, {{327, 0}})->GetPaths()[0]);
  EXPECT_EQ(terminator, (Points{{16, 0},
                                {82, 0},
                                {92, 14},
                                {96, 48},
                                {96, 48},
                                {91, 82},
                                {79, 96},
                                {12, 96},
                                {0, 81},
                                {-4, 45},
                                {-4, 45},
                                {0, 9},
                                {16, 0}}));
  // The alternate process uses 1865 whatever is stored.
  EXPECT_EQ(Walk(*Draw(176, kHundred, {{327, 0}})->GetPaths()[0]),
            Walk(*Draw(2, kHundred, {{327, 1865}})->GetPaths()[0]));
  // Past 10800 nothing is clamped: the straight parts run backwards.
  const Points over = Walk(*Draw(2, kHundred, {{327, 16200}})->GetPaths()[0]);
  EXPECT_EQ(over[0], (std::pair<double, double>{75, 0}));
  EXPECT_EQ(over[1], (std::pair<double, double>{25, 0}));
  // Huge adjust values are multiplied without overflow and stay finite.
  ExpectAllFinite(*Draw(2, kBox, {{327, 0x7FFFFFFF}}));
}

TEST(CanTest, BodyTopAndOutline) {
  // 100 x 100 with fill colour (128, 0, 0): rx = 50, ry = 12.5.
  auto list = Draw(22, kHundred, {{385, 0x80}});
  ASSERT_EQ(list->GetPaths().size(), 3u);
  const Path& body = *list->GetPaths()[0];
  const Path& top = *list->GetPaths()[1];
  const Path& outline = *list->GetPaths()[2];
  EXPECT_EQ(Walk(body), (Points{{0, 12},
                                {14, 20},
                                {48, 23},
                                {82, 19},
                                {96, 9},
                                {96, 84},
                                {81, 92},
                                {45, 95},
                                {9, 91},
                                {-5, 81},
                                {0, 12}}));
  for (const Path* p : {&body, &top}) {
    EXPECT_TRUE(p->IsFilled() && p->IsStroked());
    for (const auto& s : p->GetSegments()) EXPECT_EQ(s->Flags(), 0);
  }
  EXPECT_EQ(Walk(top),
            (Points{{50, 0}, {84, 3}, {98, 11}, {83, 19}, {47, 22}, {11, 18}, {-3, 8}, {11, -1}, {50, 0}}));
  // The top is lighter by 2293: 255 x 2293 / 32767 = 17.8 on each channel.
  ASSERT_NE(top.GetFill(), nullptr);
  EXPECT_EQ(top.GetFill()->Color().GetValue(), 145u | 17u << 8 | 17u << 16 | 255u << 24);
  EXPECT_EQ(body.GetFill(), nullptr);
  // The outline: the back of the top ellipse, the right side down to the
  // body's fifth segment, the front of the bottom ellipse, the left side up
  // and the front of the top ellipse.
  // The walk drifts off the ellipses (E1 lies at x = 96, the ellipse ends at
  // 100), so the outline's lines start where the walk ended, not where the
  // arcs do.
  EXPECT_FALSE(outline.IsFilled());
  ExpectAllFinite(*list);
  const auto lines = Lines(outline);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::pair<std::pair<double, double>, std::pair<double, double>>{{96, 9}, {96, 84}}));
  EXPECT_EQ(lines[1], (std::pair<std::pair<double, double>, std::pair<double, double>>{{-5, 81}, {0, 12}}));
  ExpectNear(outline.GetSegments().front()->StartPoint(), {0, 12});
  // The last arc ends on the top ellipse at E1's angle.
  ExpectNear(outline.GetSegments().back()->EndPoint(), {98.38, 8.84}, 0.01);
  // The top's back half runs over the top: its points lie above the centre
  // line at y = 12.
  EXPECT_LT(outline.GetSegments()[1]->EndPoint().GetY(), 12);
}

TEST(CanTest, MagneticDiskAndUnfilledCan) {
  EXPECT_EQ(Walk(*Draw(132, kBox, {{327, 100}})->GetPaths()[0]),
            Walk(*Draw(22, kBox, {{327, 6648}})->GetPaths()[0]));
  auto unfilled = Draw(22, kBox, {{447, 0x100000}});
  EXPECT_EQ(unfilled->GetPaths()[1]->GetFill(), nullptr);
}

TEST(CurvedFlowchartTest, StraightPiecesAndArcEnds) {
  struct Case {
    int type;
    size_t paths;
    std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> lines;
  };
  // W = 20000, H = 10000 from (100, 200); xm = 10100, ym = 5200.
  const std::vector<Case> cases = {
      {122, 1, {{{20100, 1200}, {20100, 9200}}, {{100, 9200}, {100, 1200}}}},
      {130, 1, {{{3300, 200}, {20100, 200}}, {{20100, 10200}, {3300, 10200}}}},
      {131,
       1,
       {{{17170, 8735}, {20100, 8735}}, {{20100, 8735}, {20100, 10200}}, {{20100, 10200}, {10100, 10200}}}},
      {134,
       1,
       {{{100, 5200}, {3460, 200}},
        {{3460, 200}, {16740, 200}},
        {{16740, 10200}, {3460, 10200}},
        {{3460, 10200}, {100, 5200}}}},
      {135, 1, {{{100, 200}, {10100, 200}}, {{10100, 10200}, {100, 10200}}, {{100, 10200}, {100, 200}}}},
      {133, 3, {{{3400, 200}, {16800, 200}}, {{16800, 10200}, {3400, 10200}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto list = Draw(c.type, kBox);
    ASSERT_EQ(list->GetPaths().size(), c.paths);
    EXPECT_EQ(Lines(*list->GetPaths()[0]), c.lines);
    ExpectConnected(*list->GetPaths()[0]);
  }
  // The drum: a body and a whole end ellipse filled but not outlined, then
  // the outline over both.
  auto drum = Draw(133, kBox);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(drum->GetPaths()[i]->IsFilled());
    for (const auto& s : drum->GetPaths()[i]->GetSegments()) EXPECT_FALSE(s->IsStroked());
  }
  EXPECT_EQ(drum->GetPaths()[1]->GetSegments().size(), 8u);  // four quarter turns
  EXPECT_FALSE(drum->GetPaths()[2]->IsFilled());
  for (const auto& s : drum->GetPaths()[2]->GetSegments()) EXPECT_TRUE(s->IsStroked());
}

TEST(MoreArrowsTest, BentStripedAndUturn) {
  auto bent = Draw(91, kBox);
  const Path& b = *bent->GetPaths()[0];
  ExpectConnected(b, 2.0);
  EXPECT_EQ(Lines(b), (std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>>{
                          {{100, 10200}, {100, 5829}},
                          {{11640, 1588}, {14104, 1588}},
                          {{14104, 1588}, {14104, 200}},
                          {{14104, 200}, {20100, 3014}},
                          {{20100, 3014}, {14104, 5828}},
                          {{14104, 5828}, {14104, 4440}},
                          {{14104, 4440}, {11640, 4440}},
                          {{5928, 5829}, {5928, 10200}},
                          {{5928, 10200}, {100, 10200}}}));

  auto striped = Draw(93, kBox);
  ASSERT_EQ(striped->GetPaths().size(), 3u);
  EXPECT_EQ(Walk(*striped->GetPaths()[0]),
            (Points{{100, 2700}, {860, 2700}, {860, 7700}, {100, 7700}, {100, 2700}}));
  EXPECT_EQ(Walk(*striped->GetPaths()[1]),
            (Points{{1420, 2700}, {2800, 2700}, {2800, 7700}, {1420, 7700}, {1420, 2700}}));
  EXPECT_EQ(Walk(*striped->GetPaths()[2]), (Points{{3380, 2700},
                                                   {15100, 2700},
                                                   {15100, 200},
                                                   {20100, 5200},
                                                   {15100, 10200},
                                                   {15100, 7700},
                                                   {3380, 7700},
                                                   {3380, 2700}}));
  // Adjust 10800 flattens all three, which are still made.
  auto flat = Draw(93, kBox, {{328, 10800}});
  ASSERT_EQ(flat->GetPaths().size(), 3u);
  EXPECT_EQ(Walk(*flat->GetPaths()[0]),
            (Points{{100, 5200}, {860, 5200}, {860, 5200}, {100, 5200}, {100, 5200}}));

  auto uturn = Draw(101, kBox);
  const Path& u = *uturn->GetPaths()[0];
  ExpectConnected(u, 2.0);
  EXPECT_EQ(Lines(u), (std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>>{
                          {{100, 10200}, {100, 4060}},
                          {{17300, 4060}, {20100, 4060}},
                          {{20100, 4060}, {14540, 6740}},
                          {{14540, 6740}, {9100, 4060}},
                          {{9100, 4060}, {11700, 4060}},
                          {{5700, 4060}, {5700, 10200}},
                          {{5700, 10200}, {100, 10200}}}));
}

TEST(MoreArrowsTest, CircularArrowDefaultsAndFlatGeometry) {
  // Defaults: a1 = 180 degrees (through the single-precision 1/180, a little
  // over pi), a2 = 0, adjust 3 = 5400; the geometry maps 21600 to W and H.
  auto list = Draw(99, kBox);
  const Path& path = *list->GetPaths()[0];
  ExpectConnected(path, 2.0);
  EXPECT_EQ(Lines(path), (std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>>{
                             {{15100, 5200}, {12640, 5200}},
                             {{12640, 5200}, {17600, 7679}},
                             {{17600, 7679}, {22559, 5200}},
                             {{22559, 5200}, {20100, 5200}},
                             {{100, 5199}, {5100, 5199}}}));
  // The outer arc runs counterclockwise over the top from the right-hand end.
  EXPECT_LT(path.GetSegments()[4]->EndPoint().GetY(), 5200);
  // geoRight equal to geoLeft: no x scale, every x is L.
  auto flat = Draw(99, kBox, {{320, 5000}, {322, 5000}});
  ExpectAllFinite(*flat);
  for (const auto& s : flat->GetPaths()[0]->GetSegments()) {
    Point2D pts[4];
    const int n = s->GetPoints(pts);
    for (int i = 0; i < n; ++i) EXPECT_EQ(pts[i].GetX(), 100);
  }
}

TEST(MoreArrowsTest, CurvedArrowsBands) {
  // Right arrow: y1 = 6300, y2 = 9200, xa = 13400, a = 3550, d = 1900,
  // ya = 3750, yb = 5650, e1 = 7094.87, e2 = 8994.87, the tip at 8250.
  auto right = Draw(102, kBox, {{385, 0x80}});
  ASSERT_EQ(right->GetPaths().size(), 2u);
  const Path& back = *right->GetPaths()[0];
  const Path& front = *right->GetPaths()[1];
  ASSERT_NE(back.GetFill(), nullptr);
  EXPECT_EQ(back.GetFill()->Color().GetValue(), 89u | 255u << 24);  // 128 - 38.25; 0 stays 0
  EXPECT_EQ(front.GetFill(), nullptr);
  ExpectConnected(back, 2.0);
  ExpectConnected(front, 2.0);
  EXPECT_EQ(Lines(back).back(),
            (std::pair<std::pair<double, double>, std::pair<double, double>>{{20100, 2100}, {20100, 200}}));
  ExpectNear(back.GetSegments().front()->StartPoint(), {20100, 200});
  EXPECT_EQ(Lines(front), (std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>>{
                              {{100, 3750}, {100, 5650}},
                              {{13400, 8994}, {13400, 9994}},
                              {{13400, 9994}, {20100, 8250}},
                              {{20100, 8250}, {13400, 6094}},
                              {{13400, 6094}, {13400, 7094}}}));
  // Up arrow: the band runs across, the head points at the top.
  auto up = Draw(104, kBox);
  const Path& upBack = *up->GetPaths()[0];
  ExpectNear(upBack.GetSegments().front()->StartPoint(), {100, 200});
  EXPECT_EQ(Lines(up->GetPaths()[1].operator*()),
            (std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>>{
                {{17690, 3549}, {19690, 3549}},
                {{19690, 3549}, {16200, 200}},
                {{16200, 200}, {11890, 3549}},
                {{11890, 3549}, {13890, 3549}}}));
  ExpectNear(up->GetPaths()[1]->GetSegments().front()->StartPoint(), {9100, 9836});
  // Unfilled: the back band takes the shape's fill.
  EXPECT_EQ(Draw(103, kBox, {{447, 0x100000}})->GetPaths()[0]->GetFill(), nullptr);
}

TEST(MoreArrowsTest, CurvedArrowsOutsideTheirDomainStayFinite) {
  // Arguments of asin and acos past -1..1 (a head beyond the box, a band of
  // no height, a box of no size) are held to the range.
  const std::vector<std::pair<ShapeRect, Props>> cases = {
      {kBox, {{329, uint32_t(-30000)}}}, {kBox, {{329, 60000}}},
      {kBox, {{327, 21600}, {328, 0}}},  {kBox, {{327, 0}, {328, 21600}}},
      {ShapeRect{36, 72, 36, 72}, {}},   {kBox, {{327, 0x7FFFFFFF}, {328, 0x80000000}, {329, 0x7FFFFFFF}}},
  };
  for (int type : {102, 103, 104, 105})
    for (const auto& [anchor, props] : cases) {
      SCOPED_TRACE(type);
      auto list = Draw(type, anchor, props);
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->GetPaths().size(), 2u);
      ExpectAllFinite(*list);
    }
}

TEST(IrregularSealTest, CornersOnTheEdges) {
  auto seal1 = Draw(71, kBox);
  const Points c1 = Walk(*seal1->GetPaths()[0]);
  ASSERT_EQ(c1.size(), 25u);
  EXPECT_EQ(Points(c1.begin(), c1.begin() + 8), (Points{{100, 4200},
                                                        {4400, 3750},
                                                        {540, 1300},
                                                        {6860, 3150},
                                                        {7860, 1300},
                                                        {10100, 2910},
                                                        {13560, 200},
                                                        {13200, 2680}}));
  EXPECT_EQ(c1[12], (std::pair<double, double>{20100, 6340}));
  EXPECT_EQ(c1[18], (std::pair<double, double>{7940, 10200}));
  EXPECT_EQ(c1[24], c1[0]);
  auto seal2 = Draw(72, kBox);
  const Points c2 = Walk(*seal2->GetPaths()[0]);
  ASSERT_EQ(c2.size(), 29u);
  EXPECT_EQ(c2[0], (std::pair<double, double>{100, 6200}));
  EXPECT_EQ(c2[1], (std::pair<double, double>{3700, 5600}));
  EXPECT_EQ(c2[8], (std::pair<double, double>{13700, 200}));
  EXPECT_EQ(c2[12].first, 20100);
  EXPECT_EQ(c2[24], (std::pair<double, double>{4700, 10200}));
  // No width: every corner on x = L, all 28 segments still made.
  auto thin = Draw(72, ShapeRect{36, 72, 36, 3672});
  ASSERT_EQ(thin->GetPaths()[0]->GetSegments().size(), 28u);
  for (const auto& p : Walk(*thin->GetPaths()[0])) EXPECT_EQ(p.first, 100);
}

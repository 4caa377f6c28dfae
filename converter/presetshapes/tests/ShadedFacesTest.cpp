// Cube, folded corner, bevel and action buttons: their faces, edges and
// shades, worked by hand from the shapes' formulas.
#include <gtest/gtest.h>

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

// (100, 200) to (1100, 600): W = 1000, H = 400.
constexpr ShapeRect kSmall{36, 72, 396, 216};
// (100, 200) to (2261, 1280): W = 2161, H = 1080.
constexpr ShapeRect kButton{36, 72, 814, 461};
// (100, 200) to (1280, 2261): W = 1180, H = 2061.
constexpr ShapeRect kTallButton{36, 72, 461, 814};

// Fill colour red 153, green 102, blue 51.
constexpr uint32_t kFill = 0x00336699;
// Its shades at full opacity: c + shift x 255 / 32767, truncated, within
// 0..255.
constexpr uint32_t kShade1638 = 0xFF3F72A5;  // 165, 114, 63
constexpr uint32_t kShade2293 = 0xFF4477AA;  // 170, 119, 68
constexpr uint32_t kShade2949 = 0xFF497CAF;  // 175, 124, 73
constexpr uint32_t kShade4915 = 0xFF0C3F72;  // 114, 63, 12
constexpr uint32_t kShade6553 = 0xFF003366;  // 102, 51, 0
constexpr uint32_t kShade9830 = 0xFF00194C;  // 76, 25, 0 (blue held at 0)

// An open run of stroked lines through the points, not filled.
void ExpectEdges(const Path& path, const Points& points) {
  EXPECT_FALSE(path.IsFilled());
  EXPECT_TRUE(path.IsStroked());
  EXPECT_EQ(Walk(path), points);
  for (const auto& s : path.GetSegments()) EXPECT_EQ(s->Flags(), PathSegment::kStroked);
}

PresetResult Draw(int type, Shape& shape) {
  return PresetGeometry().DrawPresetShape(type, shape, nullptr, nullptr);
}

}  // namespace

TEST(CubeTest, FacesUnderEdgesWithShadedTopAndSide) {
  auto shape = MakeShape(16, kBox, {{385, kFill}});
  auto list = Draw(16, *shape);
  ASSERT_TRUE(list);
  const auto& p = list->GetPaths();
  ASSERT_EQ(p.size(), 6u);
  // Wide box: depth 5400 x 10000 / 21600 = 2500 from the height.
  ExpectClosed(*p[0], {{100, 2700}, {17600, 2700}, {17600, 10200}, {100, 10200}}, 0);
  ExpectClosed(*p[1], {{100, 2700}, {2600, 200}, {20100, 200}, {17600, 2700}}, 0);
  ExpectClosed(*p[2], {{17600, 2700}, {20100, 200}, {20100, 7700}, {17600, 10200}}, 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(p[i]->IsFilled());
  EXPECT_EQ(p[0]->GetFill(), nullptr);
  EXPECT_EQ(FillOf(*p[1]), kShade2293);
  EXPECT_EQ(FillOf(*p[2]), kShade6553);
  ExpectEdges(
      *p[3],
      {{2600, 200}, {20100, 200}, {20100, 7700}, {17600, 10200}, {100, 10200}, {100, 2700}, {2600, 200}});
  ExpectEdges(*p[4], {{100, 2700}, {17600, 2700}, {20100, 200}});
  ExpectEdges(*p[5], {{17600, 2700}, {17600, 10200}});
}

TEST(CubeTest, DepthFollowsTheShorterSideAndIsNotClamped) {
  // Tall box (0, 0) to (10000, 20000): the width gives 2500.
  auto tall = MakeShape(16, ShapeRect{0, 0, 3600, 7200});
  ExpectClosed(*Draw(16, *tall)->GetPaths()[0], {{0, 2500}, {7500, 2500}, {7500, 20000}, {0, 20000}}, 0);
  // Depth 0: the top and side faces collapse onto the rectangle's edges.
  auto flat = MakeShape(16, kBox, {{327, 0}});
  ExpectClosed(*Draw(16, *flat)->GetPaths()[1], {{100, 200}, {100, 200}, {20100, 200}, {20100, 200}}, 0);
  // A negative depth is used as it is: -2160 x 10000 / 21600 = -1000.
  auto negative = MakeShape(16, kBox, {{327, uint32_t(-2160)}});
  ExpectClosed(*Draw(16, *negative)->GetPaths()[0],
               {{100, -800}, {21100, -800}, {21100, 10200}, {100, 10200}}, 0);
}

TEST(CubeTest, UnfilledShapeKeepsEveryPathButNoShades) {
  for (int type : {16, 65, 84}) {
    SCOPED_TRACE(type);
    auto shape = MakeShape(type, kBox, {{385, kFill}, {447, 0}});
    auto list = Draw(type, *shape);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetPaths().size(), type == 16 ? 6u : type == 65 ? 2u : 11u);
    for (const auto& path : list->GetPaths()) EXPECT_EQ(path->GetFill(), nullptr);
    EXPECT_TRUE(list->GetPaths()[1]->IsFilled());
  }
}

TEST(FoldedCornerTest, BodyAndCurledFold) {
  auto shape = MakeShape(65, kBox);
  auto list = Draw(65, *shape);
  const auto& p = list->GetPaths();
  ASSERT_EQ(p.size(), 2u);
  // xa = 100 + 18900 x 20000 / 21600 = 17600, ya = 200 + 8750 = 8950.
  ExpectClosed(*p[0], {{100, 200}, {20100, 200}, {20100, 8950}, {17600, 10200}, {100, 10200}},
               PathSegment::kStroked);
  EXPECT_EQ(p[0]->GetFill(), nullptr);
  // Control (17600 + 0.427 x 2500, 8950 + 0.256 x 1250), end (17600 + 0.254
  // x 2500, 8950 + 0.034 x 1250), each truncated.
  EXPECT_EQ(AllPoints(*p[1]), (Points{{20100, 8950},
                                      {18667, 9270},
                                      {18235, 8992},
                                      {18235, 8992},
                                      {17600, 10200},
                                      {17600, 10200},
                                      {20100, 8950}}));
  EXPECT_TRUE(p[1]->IsFilled());
  EXPECT_EQ(FillOf(*p[1]), 0xFFD8D8D8u);  // white darkened by 4915: 216
}

TEST(FoldedCornerTest, ExtremeAdjustValues) {
  // 21600: a fold of no size at the corner.
  auto corner = MakeShape(65, kBox, {{327, 21600}});
  for (const auto& pt : AllPoints(*Draw(65, *corner)->GetPaths()[1]))
    EXPECT_EQ(pt, (std::pair(20100., 10200.)));
  // 0: the fold runs along the whole diagonal.
  auto diagonal = MakeShape(65, kBox, {{327, 0}});
  ExpectClosed(*Draw(65, *diagonal)->GetPaths()[0],
               {{100, 200}, {20100, 200}, {20100, 200}, {100, 10200}, {100, 10200}}, PathSegment::kStroked);
}

TEST(BevelTest, InsetTruncatesTheSumsAndShadesEachSide) {
  auto shape = MakeShape(84, kSmall, {{385, kFill}});
  auto list = Draw(84, *shape);
  const auto& p = list->GetPaths();
  ASSERT_EQ(p.size(), 11u);
  // e = 2400 x 400 / 21600 = 44.4: x1 = trunc(144.4), x2 = trunc(1055.6).
  const Points inner = {{144, 244}, {1055, 244}, {1055, 555}, {144, 555}};
  ExpectClosed(*p[0], inner, 0);
  EXPECT_EQ(p[0]->GetFill(), nullptr);
  ExpectClosed(*p[1], {{100, 200}, {1100, 200}, {1055, 244}, {144, 244}}, 0);
  ExpectClosed(*p[2], {{100, 200}, {144, 244}, {144, 555}, {100, 600}}, 0);
  ExpectClosed(*p[3], {{1100, 200}, {1100, 600}, {1055, 555}, {1055, 244}}, 0);
  ExpectClosed(*p[4], {{144, 555}, {1055, 555}, {1100, 600}, {100, 600}}, 0);
  EXPECT_EQ(FillOf(*p[1]), kShade1638);
  EXPECT_EQ(FillOf(*p[2]), kShade2949);
  EXPECT_EQ(FillOf(*p[3]), kShade9830);
  EXPECT_EQ(FillOf(*p[4]), kShade4915);
  ExpectEdges(*p[5], {{100, 200}, {100, 600}, {1100, 600}, {1100, 200}, {100, 200}});
  ExpectEdges(*p[6], {{144, 244}, {1055, 244}, {1055, 555}, {144, 555}, {144, 244}});
  ExpectEdges(*p[7], {{100, 200}, {144, 244}});
  ExpectEdges(*p[8], {{1100, 200}, {1055, 244}});
  ExpectEdges(*p[9], {{1100, 600}, {1055, 555}});
  ExpectEdges(*p[10], {{100, 600}, {144, 555}});
}

TEST(BevelTest, LargeAdjustCrossesTheInnerRectangle) {
  // 16200 x 400 / 21600 = 300: x1 = 400, x2 = 800, and y1 = 500 lies below
  // y2 = 300; the paths follow the formulas unchanged.
  auto shape = MakeShape(84, kSmall, {{327, 16200}});
  ExpectClosed(*Draw(84, *shape)->GetPaths()[0], {{400, 500}, {800, 500}, {800, 300}, {400, 300}}, 0);
}

TEST(ActionButtonTest, BlankButtonThreeListsWithBevelOfSixty) {
  auto shape = MakeShape(189, kButton, {{385, kFill}});
  auto result = Draw(189, *shape);
  ASSERT_EQ(result.Count(), 3u);
  // w = 1080 x 1200 / 21600 = 60 from the shorter side.
  const Points outer = {{100, 200}, {2261, 200}, {2261, 1280}, {100, 1280}};
  const Points raised = {{160, 260}, {2201, 260}, {2201, 1220}, {160, 1220}};
  const Points pressed = {{190, 290}, {2231, 290}, {2231, 1250}, {190, 1250}};
  const auto& r = result[0].GetPaths();
  const auto& q = result[1].GetPaths();
  ASSERT_EQ(r.size(), 11u);  // face, four bevels, two rectangles, four corner lines
  ASSERT_EQ(q.size(), 11u);
  ASSERT_EQ(result[2].GetPaths().size(), 1u);
  ExpectClosed(*r[0], raised, 0);
  ExpectClosed(*q[0], pressed, 0);
  ExpectClosed(*result[2].GetPaths()[0], outer, 0);
  EXPECT_EQ(r[0]->GetFill(), nullptr);

  ExpectClosed(*r[1], {{100, 200}, {2261, 200}, {2201, 260}, {160, 260}}, 0);
  ExpectClosed(*r[2], {{100, 200}, {160, 260}, {160, 1220}, {100, 1280}}, 0);
  ExpectClosed(*r[3], {{2261, 200}, {2261, 1280}, {2201, 1220}, {2201, 260}}, 0);
  ExpectClosed(*r[4], {{160, 1220}, {2201, 1220}, {2261, 1280}, {100, 1280}}, 0);
  ExpectClosed(*q[1], {{100, 200}, {2261, 200}, {2231, 290}, {190, 290}}, 0);
  ExpectClosed(*q[4], {{190, 1250}, {2231, 1250}, {2261, 1280}, {100, 1280}}, 0);
  // Raised lit from the top left, pressed from the bottom right.
  const uint32_t raisedShades[4] = {kShade1638, kShade2949, kShade9830, kShade4915};
  const uint32_t pressedShades[4] = {kShade4915, kShade9830, kShade1638, kShade2949};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FillOf(*r[1 + i]), raisedShades[i]) << i;
    EXPECT_EQ(FillOf(*q[1 + i]), pressedShades[i]) << i;
  }
  ExpectEdges(*r[5], {{100, 200}, {100, 1280}, {2261, 1280}, {2261, 200}, {100, 200}});
  ExpectEdges(*r[6], {{160, 260}, {2201, 260}, {2201, 1220}, {160, 1220}, {160, 260}});
  ExpectEdges(*r[7], {{100, 200}, {160, 260}});
  ExpectEdges(*r[9], {{2261, 1280}, {2201, 1220}});
  ExpectEdges(*q[8], {{2261, 200}, {2231, 290}});
  ExpectEdges(*q[10], {{100, 1280}, {190, 1250}});
}

TEST(ActionButtonTest, UnfilledButtonBecomesTransparentlyFilled) {
  auto shape = MakeShape(193, kButton, {{385, kFill}, {447, 0}});
  auto result = Draw(193, *shape);
  ASSERT_EQ(result.Count(), 3u);
  uint32_t v = 0;
  ASSERT_TRUE(shape->GetProperty(Shape::kFillBooleansProperty, v));
  EXPECT_EQ(v, 0x10u);
  EXPECT_EQ(shape->GetFillOpacity(nullptr), 0);
  // Bevels and the icon keep their colour at alpha 0; outlines still draw.
  for (int k = 0; k < 2; ++k)
    for (const auto& path : result[k].GetPaths()) {
      if (path->GetFill()) {
        EXPECT_EQ(FillOf(*path), kFill);  // alpha byte 0
      }
      if (!path->IsFilled()) {
        EXPECT_TRUE(path->IsStroked());
      }
    }
  // Face, icon, four bevels: six paths with fills of their own or the
  // shape's, then six outlines.
  EXPECT_EQ(FillOf(*result[0].GetPaths()[1]), kFill);
  EXPECT_FALSE(result[0].GetPaths()[6]->IsFilled());
}

TEST(ActionButtonTest, IconBoxFromTheShorterSide) {
  // Forward: margin 0.123. Raised insets 60: centre (1180, 740), side 960 -
  // 2 x 0.123 x 1080 = 694.32, box corner (832.84, 392.84).
  auto shape = MakeShape(193, kButton, {{385, kFill}});
  auto result = Draw(193, *shape);
  const Path& raised = *result[0].GetPaths()[1];
  ExpectClosed(raised, {{1527, 740}, {832, 392}, {832, 1087}}, PathSegment::kStroked);
  EXPECT_EQ(FillOf(raised), kShade9830);  // darkest
  // Pressed insets 90 / 30: the same icon 30 twips further right and down.
  ExpectClosed(*result[1].GetPaths()[1], {{1557, 770}, {862, 422}, {862, 1117}}, PathSegment::kStroked);

  // Return: margin 0.122 of the height on a wide button, its first point
  // (0, 0.25) at (831.76, 565.88); 0.12 of the width on a tall one: insets
  // trunc(65.6), centre (690, 1230), box 1050 - 2 x 0.12 x 1180 = 766.8,
  // the point at (306.6, 1038.3).
  struct Case {
    const ShapeRect& anchor;
    std::pair<double, double> first;
  };
  for (const Case& c : {Case{kButton, {831, 565}}, Case{kTallButton, {306, 1038}}}) {
    auto back = MakeShape(197, c.anchor);
    auto icon = Draw(197, *back);
    ASSERT_EQ(icon.Count(), 3u);
    EXPECT_EQ(Starts(*icon[0].GetPaths()[1])[0], c.first);
  }
}

TEST(ActionButtonTest, IconFiguresByType) {
  struct Case {
    int type;
    std::vector<uint32_t> fills;  // of the icon's figures, 0 for an open line
  };
  const Case cases[] = {
      {190, {kShade9830, kShade4915, kShade4915, kShade9830}},  // roof, chimney, house, door
      {191, {kShade9830, kShade9830}},                          // question mark, dot
      {192, {kShade9830, kShade1638, kShade1638}},              // disc, stem, dot
      {195, {kShade9830, kShade9830}},
      {197, {kShade9830}},
      {198, {kShade4915, kShade9830}},
      {199, {kShade9830, 0, 0, 0}},  // speaker and three sound lines
      {200, {kShade9830}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto shape = MakeShape(c.type, kButton, {{385, kFill}});
    auto result = Draw(c.type, *shape);
    const auto& paths = result[0].GetPaths();
    ASSERT_EQ(paths.size(), 11 + c.fills.size());
    for (size_t i = 0; i < c.fills.size(); ++i) {
      const Path& fig = *paths[1 + i];
      EXPECT_EQ(FillOf(fig), c.fills[i]) << i;
      EXPECT_EQ(fig.IsFilled(), c.fills[i] != 0) << i;
      for (const auto& pt : AllPoints(fig)) {
        // Inside the raised face.
        EXPECT_GE(pt.first, 160);
        EXPECT_LE(pt.first, 2201);
        EXPECT_GE(pt.second, 260);
        EXPECT_LE(pt.second, 1220);
      }
    }
  }
  // The information disc is a whole circle of eight quadratic curves.
  auto info = MakeShape(192, kButton);
  auto result = Draw(192, *info);
  EXPECT_EQ(result[0].GetPaths()[1]->GetSegments().size(), 8u);
}

TEST(ActionButtonTest, SingleListConversionKeepsTheRaisedButton) {
  auto shape = MakeShape(189, kButton);
  std::unique_ptr<PathList> first = Draw(189, *shape);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPaths().size(), 11u);
  auto none = MakeShape(75, kButton);
  EXPECT_EQ(Draw(75, *none), nullptr);
}

// Every drawer with a lighter or darker face takes its colour from the one
// computation: the same shade as at full opacity, the opacity held to one
// byte. A fill opacity over 1 (0x18000 is 382 / 255) once wrapped to 126 on
// the can's top and the curved arrow's back band.
TEST(ShadedColourTest, EveryShadedFaceHoldsItsOpacityToOneByte) {
  struct Case {
    const char* what;
    int type;
    size_t path;
  };
  const Case cases[] = {{"cube top", 16, 1},          {"can top", 22, 1},    {"curved arrow back", 102, 0},
                        {"ribbon fold", 54, 2},       {"smiley eye", 96, 1}, {"vertical scroll curl", 97, 2},
                        {"folded corner fold", 65, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto opaque = MakeShape(c.type, kBox, {{385, kFill}});
    const auto over = MakeShape(c.type, kBox, {{385, kFill}, {Shape::kFillOpacityProperty, 0x18000}});
    const auto half = MakeShape(c.type, kBox, {{385, kFill}, {Shape::kFillOpacityProperty, 0x8000}});
    auto a = Draw(c.type, *opaque), b = Draw(c.type, *over), h = Draw(c.type, *half);
    ASSERT_TRUE(a && b && h);
    ASSERT_GT(a->GetPaths().size(), c.path);
    ASSERT_GT(b->GetPaths().size(), c.path);
    ASSERT_GT(h->GetPaths().size(), c.path);
    const uint32_t shade = FillOf(*a->GetPaths()[c.path]);
    EXPECT_EQ(shade >> 24, 255u);
    EXPECT_EQ(FillOf(*b->GetPaths()[c.path]), shade);
    EXPECT_EQ(FillOf(*h->GetPaths()[c.path]) >> 24, 127u);
  }
}

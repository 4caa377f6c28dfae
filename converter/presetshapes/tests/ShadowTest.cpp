// Shadows: copies of a shape's paths, moved and coloured, put in front of
// the list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/tests/PresetTestSupport.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Shape.h"

namespace {

using namespace preset_test;

// Shapes stand on kBox, centre (10100, 5200).
// The default offset, 25400 EMU, in twips: 44.44.
const double kOffset = 25400 * 8.748906386701662e-05 * 20;
constexpr uint32_t kGrey = 0xFF808080;

// A filled two-segment figure and an open line.
std::unique_ptr<PathList> TwoPaths() {
  auto list = std::make_unique<PathList>();
  auto body = std::make_unique<Path>(true, true);
  body->AddSegment(std::make_unique<LineSegment>(Point2D(100, 200), Point2D(20100, 200), 1));
  body->AddSegment(
      std::make_unique<QuadraticBezier>(Point2D(20100, 200), Point2D(20100, 10200), Point2D(100, 10200), 1));
  list->AddPath(std::move(body));
  auto line = std::make_unique<Path>(false, true);
  line->AddSegment(std::make_unique<LineSegment>(Point2D(100, 200), Point2D(100, 10200), 1));
  list->AddPath(std::move(line));
  return list;
}

// Every point of the shadow is the source's point moved by (dx, dy).
void ExpectMoved(const Path& shadow, const Path& source, double dx, double dy, double tolerance) {
  const Points a = AllPoints(shadow), b = AllPoints(source);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].first, b[i].first + dx, tolerance) << "point " << i;
    EXPECT_NEAR(a[i].second, b[i].second + dy, tolerance) << "point " << i;
  }
}

}  // namespace

TEST(ShadowTest, DefaultOffsetShadowGoesInFrontInReverseOrder) {
  auto shape = MakeShape(1, kBox);
  auto list = TwoPaths();
  const Path* body = list->GetPaths()[0].get();
  const Path* line = list->GetPaths()[1].get();
  PresetGeometry::DrawShadow(0, *list, *shape, nullptr, nullptr);
  const auto& p = list->GetPaths();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[2].get(), body);
  EXPECT_EQ(p[3].get(), line);
  ExpectMoved(*p[0], *line, kOffset, kOffset, 1e-9);
  ExpectMoved(*p[1], *body, kOffset, kOffset, 1e-9);
  EXPECT_NEAR(p[1]->GetSegments()[0]->StartPoint().GetX(), 144.444444, 1e-6);
  // The filled figure's shadow is filled grey; the open line's is not.
  EXPECT_TRUE(p[1]->IsFilled());
  EXPECT_EQ(FillOf(*p[1]), kGrey);
  EXPECT_FALSE(p[0]->IsFilled());
  EXPECT_EQ(p[0]->GetFill(), nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(p[i]->HasOwnLineStyle());
    ASSERT_NE(p[i]->GetLineStyle(), nullptr);
    EXPECT_EQ(p[i]->GetLineStyle()->Color().GetValue(), kGrey);
    EXPECT_EQ(p[i]->GetLineStyle()->Width(), 15);
    EXPECT_EQ(p[i]->GetSegments()[0]->Flags(), PathSegment::kStroked);
  }
}

TEST(ShadowTest, ColourOpacityAndLineWidth) {
  struct Case {
    const char* what;
    Props props;
    uint32_t color;
    double width;
  };
  const Case cases[] = {
      {"half opacity, 2 pt line", {{513, 0x00203040}, {516, 0x8000}, {459, 25400}}, 0x7F203040, 40},
      {"opacity beyond 1.0 held at 255", {{516, 0xFFFFFFFF}}, kGrey, 15},
      {"zero line width takes 15", {{459, 0}}, kGrey, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shape = MakeShape(1, kBox, c.props);
    auto list = TwoPaths();
    PresetGeometry::DrawShadow(0, *list, *shape, nullptr, nullptr);
    EXPECT_EQ(FillOf(*list->GetPaths()[1]), c.color);
    ASSERT_NE(list->GetPaths()[1]->GetLineStyle(), nullptr);
    EXPECT_EQ(list->GetPaths()[1]->GetLineStyle()->Color().GetValue(), c.color);
    EXPECT_EQ(list->GetPaths()[1]->GetLineStyle()->Width(), c.width);
  }
}

TEST(ShadowTest, WithoutLineOrFillTheShadowHasNone) {
  // A picture frame has no line and no fill by default.
  auto frame = MakeShape(75, kBox);
  auto list = TwoPaths();
  auto own = std::make_unique<Path>(true, true);
  own->SetFill(std::make_unique<PathFill>(std::make_unique<PPTColor>(0xFF0000FF)));
  list->AddPath(std::move(own));
  PresetGeometry::DrawShadow(0, *list, *frame, nullptr, nullptr);
  const auto& p = list->GetPaths();
  ASSERT_EQ(p.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(p[i]->HasOwnLineStyle());
    EXPECT_EQ(p[i]->GetLineStyle(), nullptr);
  }
  // Only the path with a fill of its own keeps a filled shadow (an empty
  // path still gets one).
  EXPECT_TRUE(p[0]->IsFilled());
  EXPECT_EQ(FillOf(*p[0]), kGrey);
  EXPECT_TRUE(p[0]->GetSegments().empty());
  EXPECT_FALSE(p[2]->IsFilled());
}

TEST(ShadowTest, RotatedShapeTurnsTheOffset) {
  // 90 degrees: moved by (dy, -dx) on the page, for the offset shadow and
  // for the flat perspective shadow alike.
  for (int type : {0, 2}) {
    SCOPED_TRACE(type);
    auto shape = MakeShape(1, kBox, {{Shape::kRotationProperty, 90 * 65536}});
    auto list = TwoPaths();
    PresetGeometry::DrawShadow(type, *list, *shape, nullptr, nullptr);
    ExpectMoved(*list->GetPaths()[1], *list->GetPaths()[2], kOffset, -kOffset, 0.01);
  }
}

TEST(ShadowTest, DoubleAndEmbossSets) {
  struct Case {
    const char* what;
    int type;
    Props props;
    uint32_t front, second;  // colours of the two sets, front first
    double secondOffset;     // of the second set, on both axes
  };
  const Case cases[] = {
      // Default second offset 0: the lighter grey lies on the shape.
      {"double", 1, {}, kGrey, 0xFFE6E6E6, 0},
      // A colour derived from the shape: the red line at 60 %.
      {"emboss from the line", 5, {{513, 0x10000000}, {448, 0x000000FF}}, 0xFF000099, 0xFF6666FF, -kOffset},
      {"emboss from the fill",
       5,
       {{513, 0x10000000}, {511, 0}, {385, 0x0000FF00}},
       0xFF009900,
       0xFF66FF66,
       -kOffset},
      {"emboss in its own colour", 5, {{513, 0x00000099}}, 0xFF000099, 0xFF6666FF, -kOffset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shape = MakeShape(1, kBox, c.props);
    auto list = std::make_unique<PathList>();
    list->AddPath(std::move(TwoPaths()->GetPaths()[0]));
    PresetGeometry::DrawShadow(c.type, *list, *shape, nullptr, nullptr);
    const auto& p = list->GetPaths();
    ASSERT_EQ(p.size(), 3u);
    ExpectMoved(*p[0], *p[2], kOffset, kOffset, 1e-9);
    ExpectMoved(*p[1], *p[2], c.secondOffset, c.secondOffset, 1e-9);
    EXPECT_EQ(FillOf(*p[0]), c.front);
    EXPECT_EQ(FillOf(*p[1]), c.second);
  }
}

TEST(ShadowTest, OtherKindsChangeNothing) {
  for (int type : {3, 4, 6, -1}) {
    auto shape = MakeShape(1, kBox);
    auto list = TwoPaths();
    PresetGeometry::DrawShadow(type, *list, *shape, nullptr, nullptr);
    EXPECT_EQ(list->GetPaths().size(), 2u) << type;
  }
}

TEST(ShadowTest, FlatPerspectiveScalesAboutTheOriginLine) {
  auto plain = MakeShape(1, kBox);
  auto list = TwoPaths();
  PresetGeometry::DrawShadow(2, *list, *plain, nullptr, nullptr);
  ExpectMoved(*list->GetPaths()[1], *list->GetPaths()[2], kOffset, kOffset, 1e-3);

  // Half the height about py = centre + dy = 5244.44.
  auto halved = MakeShape(1, kBox, {{524, 0x8000}});
  list = TwoPaths();
  PresetGeometry::DrawShadow(2, *list, *halved, nullptr, nullptr);
  const auto& seg = *list->GetPaths()[1]->GetSegments()[0];
  EXPECT_NEAR(seg.StartPoint().GetX(), 144.444, 1e-3);
  EXPECT_NEAR(seg.StartPoint().GetY(), 5244.444 + (244.444 - 5244.444) / 2, 1e-2);
  const auto& curve = *list->GetPaths()[1]->GetSegments()[1];
  EXPECT_NEAR(curve.EndPoint().GetY(), 5244.444 + (10244.444 - 5244.444) / 2, 1e-2);
}

TEST(ShadowTest, PerspectiveKeepsTheOriginLineAtTheOffset) {
  // With the vanishing line above (negative perspective), a point on the
  // origin line (the centre) moves by the plain offset.
  auto shape = MakeShape(1, kBox, {{526, uint32_t(-100)}});
  PathList list;
  auto line = std::make_unique<Path>(false, true);
  line->AddSegment(std::make_unique<LineSegment>(Point2D(100, 5200), Point2D(20100, 5200), 1));
  list.AddPath(std::move(line));
  PresetGeometry::DrawShadow(2, list, *shape, nullptr, nullptr);
  ASSERT_EQ(list.GetPaths().size(), 2u);
  ExpectMoved(*list.GetPaths()[0], *list.GetPaths()[1], kOffset, kOffset, 1e-3);
}

TEST(ShadowTest, PerspectiveOfAShapeWithoutWidthOrHeightIsFinite) {
  const ShapeRect flat{36, 72, 7236, 72}, thin{36, 72, 36, 3672}, dot{36, 72, 36, 72};
  for (const ShapeRect& anchor : {flat, thin, dot})
    for (uint32_t rotation : {0u, 30u * 65536})
      for (uint32_t perspective : {0u, uint32_t(-100), 100u}) {
        SCOPED_TRACE(testing::Message() << anchor.right << "x" << anchor.bottom << " rotation " << rotation
                                        << " perspective " << int32_t(perspective));
        auto shape = MakeShape(20, anchor, {{Shape::kRotationProperty, rotation}, {526, perspective}});
        auto list = TwoPaths();
        PresetGeometry::DrawShadow(2, *list, *shape, nullptr, nullptr);
        ASSERT_EQ(list->GetPaths().size(), 4u);
        for (int i = 0; i < 2; ++i)
          for (const auto& [x, y] : AllPoints(*list->GetPaths()[i]))
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
        // Flat, the shadow is the copy moved by the offset turned with the
        // shape.
        const double turn = std::numbers::pi / 4 + (rotation ? std::numbers::pi / 6 : 0);
        if (perspective == 0)
          ExpectMoved(*list->GetPaths()[1], *list->GetPaths()[2], kOffset * std::sqrt(2.0) * std::sin(turn),
                      kOffset * std::sqrt(2.0) * std::cos(turn), 1e-3);
      }
}

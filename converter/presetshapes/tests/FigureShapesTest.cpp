// Callouts, ribbons, wave, flowchart symbols, brackets, heart, smiley face,
// sun, moon, block arc, scrolls, double wave and cloud: outlines checked
// against points worked out by hand from the shapes' formulas. Arcs are
// compared with the arc routine's own output for the given end points,
// centre, radii and turn, so a wrong argument anywhere shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/tests/PresetTestSupport.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Shape.h"

namespace {

using namespace preset_test;

// The turn flags go straight into the ccw argument of the arc routine. With y growing downwards,
// left to top to right is kCw and right to top to left is kCcw.
constexpr bool kCcw = true, kCw = false;
// Shapes here stand on kSquare: the geometry space one to one.
std::unique_ptr<PathList> Draw(int type, const Props& props = {}) {
  // The type goes in twice, once to build the shape and once to select the drawing, and the two
  // must agree. Props holds only the properties a test sets; an empty one draws the shape with its
  // defaults.
  auto shape = MakeShape(type, kSquare, props);
  return PresetGeometry().DrawPresetShape(type, *shape, nullptr, nullptr);
}

PresetFrame Frame(int32_t l, int32_t t, int32_t r, int32_t b, bool filled = true) {
  // Tests that call a preset::Draw function directly pass their own box this way. Small or odd
  // boxes bring out truncation that the 21600 square would hide, since there most coordinates come
  // out whole.
  PresetFrame f;
  f.left = l, f.top = t, f.right = r, f.bottom = b, f.filled = filled;
  return f;
}

std::string Num(double v) {
  // Seventeen significant digits are enough to tell any two different doubles apart, so equal text
  // means equal values. The longest result, with sign, point and exponent, takes 24 characters and
  // fits the buffer.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// One line per segment: kind, flags and every point.
std::vector<std::string> Describe(const Path& path) {
  // The first entry holds the path's own fill and stroke state, so two paths with the same
  // segments but different flags still compare unequal. Turning a path into text also lets a
  // failed comparison print both outlines in readable form.
  std::vector<std::string> out;
  out.push_back(std::string(path.IsFilled() ? "filled" : "unfilled") + (path.IsStroked() ? " stroked" : ""));
  for (const auto& s : path.GetSegments()) {
    Point2D p[4];
    // The point count alone tells the segment kinds apart: 2 is a line, 3 a quadratic curve,
    // anything else a cubic. Four points is the most the buffer takes.
    const int n = s->GetPoints(p);
    std::string line = n == 2 ? "L" : n == 3 ? "Q" : "C";
    line += std::to_string(s->Flags());
    for (int i = 0; i < n; ++i) line += " " + Num(p[i].GetX()) + "," + Num(p[i].GetY());
    out.push_back(line);
  }
  return out;
}

// The expected outline, step by step as the shape's description gives it.
class Outline {
public:
  explicit Outline(bool filled = true, bool stroked = true) : path_(filled, stroked) {}
  // Joins neighbouring points, so n points give n - 1 segments and a single point gives none.
  // Nothing links a call to the one before it: a chain has to repeat the last end point as its
  // first. The flags go on every segment, so kNewFigure belongs only in a call with two points.
  Outline& Lines(std::initializer_list<XY> points, std::uint8_t flags = PathSegment::kStroked) {
    const XY* prev = nullptr;
    for (const XY& p : points) {
      if (prev) preset::AddLine(path_, P(*prev), P(p), flags);
      prev = &p;
    }
    return *this;
  }
  // Flags of 0 leave out kStroked: the segment bounds the fill but is not drawn as a line.
  // Brackets use it where their open side has no edge.
  Outline& Closing(XY a, XY b) { return Lines({a, b}, 0); }
  Outline& Polygon(std::vector<XY> corners) {
    // The remainder wraps the last corner back to the first, so callers list each corner once and
    // get a stroked closing edge. Four corners give four segments.
    for (size_t i = 0; i < corners.size(); ++i) Lines({corners[i], corners[(i + 1) % corners.size()]});
    return *this;
  }
  Outline& Arc(XY s, XY e, XY c, double rx, double ry, bool ccw, bool newFigure = false) {
    // Coordinates are cut to whole units toward zero while the radii stay fractional. Expectations
    // therefore list end points and centres already truncated, but must give radii such as 583.2
    // or 31.25 in full.
    PresetGeometry::AddEllipticArc(int32_t(s.first), int32_t(s.second), int32_t(e.first), int32_t(e.second),
                                   int32_t(c.first), int32_t(c.second), rx, ry, path_, ccw, nullptr, nullptr,
                                   newFigure, true);
    return *this;
  }
  // Equal start and end points stand for a full turn, always counterclockwise here.
  Outline& Ellipse(XY s, XY c, double rx, double ry) { return Arc(s, s, c, rx, ry, kCcw); }
  // The control point comes second, between the two ends, in the order in which the points are
  // stored and described.
  Outline& Quad(XY a, XY c, XY b, std::uint8_t flags = PathSegment::kStroked) {
    preset::AddQuad(path_, P(a), P(c), P(b), flags);
    return *this;
  }
  Outline& Cubic(XY a, XY c1, XY c2, XY b) {
    path_.AddSegment(std::make_unique<CubicBezier>(P(a), P(c1), P(c2), P(b), PathSegment::kStroked));
    return *this;
  }
  // This overload takes no points and only reads the outline back as text; the one with points
  // adds segments.
  std::vector<std::string> Lines() const { return Describe(path_); }

private:
  static Point2D P(XY p) { return Point2D(p.first, p.second); }
  Path path_;
};

void ExpectPath(const PathList& list, size_t index, const Outline& expected) {
  // A failed ASSERT leaves only this helper, and the calling test runs on. The check still has to
  // come first, because the index is used unchecked on the next line. Surplus paths go unnoticed
  // here, so tests compare the path count themselves where it matters.
  ASSERT_LT(index, list.GetPaths().size());
  EXPECT_EQ(Describe(*list.GetPaths()[index]), expected.Lines()) << "path " << index;
}

}  // namespace

// The body ends at 18000, leaving the lowest 3600 units to the tail. The outline starts on the
// left edge and runs clockwise, and the tail joins the bottom edge between 5400 and 3600, exactly
// where the last corner arc begins.
TEST(PresetCalloutTest, BalloonDefaults) {
  // w = h = 3600, the tail's tip at 1800 on the bottom edge.
  auto list = Draw(17);
  ASSERT_EQ(list->GetPaths().size(), 1u);
  ExpectPath(*list, 0,
             Outline()
                 .Arc({0, 3600}, {3600, 0}, {3600, 3600}, 3600, 3600, kCw)
                 .Lines({{3600, 0}, {18000, 0}})
                 .Arc({18000, 0}, {21600, 3600}, {18000, 3600}, 3600, 3600, kCw)
                 .Lines({{21600, 3600}, {21600, 14400}})
                 .Arc({21600, 14400}, {18000, 18000}, {18000, 14400}, 3600, 3600, kCw)
                 .Lines({{18000, 18000}, {5400, 18000}, {1800, 21600}, {3600, 18000}})
                 .Arc({3600, 18000}, {0, 14400}, {3600, 14400}, 3600, 3600, kCw)
                 .Lines({{0, 14400}, {0, 3600}}));
}

TEST(PresetCalloutTest, WedgeRectangleSides) {
  struct Case {
    // The name is printed by SCOPED_TRACE, so a failure tells which tip position broke.
    const char* what;
    Props props;
    std::vector<XY> corners;
  };
  // Corners are listed clockwise from the top left. The tail's three points go between the two
  // corners of the side it leaves, in the same direction.
  const XY tl{0, 0}, tr{21600, 0}, br{21600, 21600}, bl{0, 21600};
  // Properties 327 and 328 are the tip's x and y; negative values are stored as wrapped unsigned
  // numbers. The larger distance from the centre picks the side, the smaller one's sign the half.
  // For (-10000, 12000) these are -20800 and 1200: left side, lower half, so the base lies at
  // 17600 and 12600. Upper or left halves use 4000 and 9000. Equal distances, or a zero one,
  // select no side and leave the plain box.
  const std::vector<Case> cases = {
      {"defaults: below, left of the middle",
       {},
       {tl, tr, br, {9000, 21600}, {1000, 25600}, {4000, 21600}, bl}},
      {"above, left half",
       {{327, 5000}, {328, uint32_t(-10000)}},
       {tl, {4000, 0}, {5000, -10000}, {9000, 0}, tr, br, bl}},
      {"above, right half",
       {{327, 16600}, {328, uint32_t(-10000)}},
       {tl, {12600, 0}, {16600, -10000}, {17600, 0}, tr, br, bl}},
      {"left, lower half",
       {{327, uint32_t(-10000)}, {328, 12000}},
       {tl, tr, br, bl, {0, 17600}, {-10000, 12000}, {0, 12600}}},
      {"right, beside the box",
       {{327, 30000}, {328, 14000}},
       {tl, tr, {21600, 12600}, {30000, 14000}, {21600, 17600}, br, bl}},
      // Inside the body the right wedge keeps its base points but not the tip.
      {"tip inside", {{327, 18000}, {328, 9000}}, {tl, tr, {21600, 4000}, {21600, 9000}, br, bl}},
      {"tip on the centre", {{327, 10800}, {328, 10800}}, {tl, tr, br, bl}},
      {"tip on a diagonal", {{327, 0}, {328, 0}}, {tl, tr, br, bl}},
      {"tip straight above", {{327, 10800}, {328, uint32_t(-5000)}}, {tl, tr, br, bl}},
      {"tip level with the centre", {{327, 30000}, {328, 10800}}, {tl, tr, br, bl}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = Draw(61, c.props);
    ASSERT_EQ(list->GetPaths().size(), 1u);
    ExpectPath(*list, 0, Outline().Polygon(c.corners));
  }
}

// The tail's outer base point, 4000, is also where a corner arc ends or begins. Towards the right
// the line therefore goes from the arc's end straight to the tip, and towards the bottom the tip
// leads straight to the next arc's start, with no extra point on the edge.
TEST(PresetCalloutTest, WedgeRoundedRectangle) {
  // Corner radii 4000; q0 (4000, 0), q3 (17600, 0), q4 (21600, 4000) ...
  auto body = [](Outline& o, int side, XY tip) -> Outline& {
    o.Arc({0, 4000}, {4000, 0}, {4000, 4000}, 4000, 4000, kCw).Lines({{4000, 0}, {17600, 0}});
    o.Arc({17600, 0}, {21600, 4000}, {17600, 4000}, 4000, 4000, kCw);
    if (side == 1)
      o.Lines({{21600, 4000}, tip, {21600, 9000}, {21600, 17600}});
    else
      o.Lines({{21600, 4000}, {21600, 17600}});
    o.Arc({21600, 17600}, {17600, 21600}, {17600, 17600}, 4000, 4000, kCw);
    if (side == 2)
      o.Lines({{17600, 21600}, {9000, 21600}, tip, {4000, 21600}});
    else
      o.Lines({{17600, 21600}, {4000, 21600}});
    o.Arc({4000, 21600}, {0, 17600}, {4000, 17600}, 4000, 4000, kCw).Lines({{0, 17600}, {0, 4000}});
    return o;
  };
  // The lambda fills the outline it is given and returns a reference to it, so each expectation
  // needs a named object of its own. Reusing one would append the second body to the first.
  Outline defaults, inner;
  ExpectPath(*Draw(62), 0, body(defaults, 2, {1000, 25600}));
  // Unlike the rectangular callout, the rounded one reaches a tip inside.
  ExpectPath(*Draw(62, {{327, 18000}, {328, 9000}}), 0, body(inner, 1, {18000, 9000}));
}

TEST(PresetCalloutTest, WedgeCalloutsOfNoSizeStayFinite) {
  // The three boxes are a single point, one without width and one without height. In each of them
  // a division by a side would leave infinities or NaN in the path.
  for (const int type : {61, 62})
    for (const PresetFrame& f :
         {Frame(100, 100, 100, 100), Frame(100, 0, 100, 1000), Frame(0, 50, 1000, 50)}) {
      auto shape = MakeShape(type, kSquare);
      // Called directly, because Draw always uses the full square and could not pass an empty box.
      auto list = preset::DrawWedgeCallout(type, *shape, f);
      ASSERT_EQ(list->GetPaths().size(), 1u);
      ExpectAllFinite(*list);
      // No sector holds the tip: the plain body.
      if (type == 61) {
        // Four segments are the bare rectangle. A tail would make seven, and base points without a
        // tip six.
        EXPECT_EQ(list->GetPaths()[0]->GetSegments().size(), 4u);
      }
    }
}

// Three paths come out in painting order: the filled body, the two unfilled band edges, then the
// folds on top. The x positions are truncated sums, for example xC = 8100 - 583.2 = 7516.8, giving
// 7516, and xD = 5400 + 583.2, giving 5983.
TEST(PresetRibbonTest, RibbonTwoDefaults) {
  // u = 5400, Q = 675, s = 583.2, m = 2700.
  const double xA = 5400, xB = 2700, xC = 7516, xD = 5983, xE = 15616, xF = 14083, xG = 18900, xH = 16200,
               xI = 8100, xJ = 13500;
  // The b values climb from the bottom edge in steps of Q: 21600 - 675 = 20925, then 20250, 19575
  // and 18900. Each roll is a half ellipse two steps high, centred on the step between its ends.
  const double yQ = 675, y4 = 2700, yM = 12150, b1 = 20925, b2 = 20250, b3 = 19575, b4 = 18900, B = 21600;
  // These are the arcs' radii and stay untruncated. Start, end and centre of a roll share one
  // column, so only the turn decides the side it bulges to. From (5983, 20250) up to (5983,
  // 18900), kCw swings out left to about 5400.
  const double s = 0.027 * 21600, Q = 675;
  auto list = Draw(54);
  ASSERT_EQ(list->GetPaths().size(), 3u);
  ExpectPath(*list, 0,
             Outline()
                 .Lines({{xA, y4}, {0, y4}, {xB, yM}, {0, B}, {xC, B}})
                 .Arc({xC, B}, {xC, b2}, {xC, b1}, s, Q, kCcw)
                 .Lines({{xC, b2}, {xD, b2}})
                 .Arc({xD, b2}, {xD, b4}, {xD, b3}, s, Q, kCw)
                 .Lines({{xD, b4}, {xE, b4}})
                 .Arc({xE, b4}, {xE, b2}, {xE, b3}, s, Q, kCw)
                 .Lines({{xE, b2}, {xF, b2}})
                 .Arc({xF, b2}, {xF, B}, {xF, b1}, s, Q, kCcw)
                 .Lines({{xF, B}, {21600, B}, {xG, yM}, {21600, y4}, {xH, y4}, {xH, yQ}})
                 .Arc({xH, yQ}, {xE, 0}, {xE, yQ}, s, Q, kCcw)
                 .Lines({{xE, 0}, {xD, 0}})
                 .Arc({xD, 0}, {xA, yQ}, {xD, yQ}, s, Q, kCcw)
                 .Lines({{xA, yQ}, {xA, y4}}));
  ExpectPath(*list, 1,
             Outline(false, true)
                 .Lines({{xA, y4}, {xA, b3}})
                 .Lines({{xH, y4}, {xH, b3}}, PathSegment::kStroked | PathSegment::kNewFigure));
  ExpectPath(*list, 2,
             Outline()
                 .Arc({xD, b2}, {xD, b4}, {xD, b3}, s, Q, kCw)
                 .Lines({{xD, b4}, {xI, b4}, {xI, b1}})
                 .Arc({xI, b1}, {xC, b2}, {xC, b1}, s, Q, kCcw)
                 .Lines({{xC, b2}, {xD, b2}})
                 .Arc({xE, b2}, {xE, b4}, {xE, b3}, s, Q, kCcw, true)
                 .Lines({{xE, b4}, {xJ, b4}, {xJ, b1}})
                 .Arc({xJ, b1}, {xF, b2}, {xF, b1}, s, Q, kCw)
                 .Lines({{xF, b2}, {xE, b2}}));
}

TEST(PresetRibbonTest, MirrorCurvedFormsAndFoldShade) {
  // The curved ribbons are the straight ones.
  for (const auto& [curved, straight] : {std::pair{107, 53}, std::pair{108, 54}}) {
    // Both adjust values are set here, so the curved and the straight form must agree in how they
    // read them and not merely in a shared default.
    auto a = Draw(curved, {{327, 4000}, {328, 3000}}), b = Draw(straight, {{327, 4000}, {328, 3000}});
    ASSERT_EQ(a->GetPaths().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Describe(*a->GetPaths()[i]), Describe(*b->GetPaths()[i]));
  }
  // The default ribbon is the default second ribbon upside down: its band
  // edges are the mirrored lines.
  auto up = Draw(53), down = Draw(54);
  const auto& edges = *up->GetPaths()[1];
  ASSERT_EQ(edges.GetSegments().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const auto& m = *down->GetPaths()[1]->GetSegments()[i];
    EXPECT_EQ(edges.GetSegments()[i]->StartPoint(),
              Point2D(m.StartPoint().GetX(), 21600 - m.StartPoint().GetY()));
    EXPECT_EQ(edges.GetSegments()[i]->EndPoint(), Point2D(m.EndPoint().GetX(), 21600 - m.EndPoint().GetY()));
  }
  // White darkened by 4915: 255 - 255 x 4915 / 32767 = 216.75.
  EXPECT_EQ(FillOf(*down->GetPaths()[2]), 0xFFD8D8D8u);
  // The body has no fill of its own; only the fold path carries a darkened one.
  EXPECT_EQ(down->GetPaths()[0]->GetFill(), nullptr);
  // Orange (255, 128, 0): each channel less 38.25, at least 0.
  EXPECT_EQ(FillOf(*Draw(54, {{385, 0x000080FF}})->GetPaths()[2]), 0xFF0059D8u);
  // Setting 447 to 0x100000 makes the shape unfilled. The folds are still drawn as a third path,
  // but without a darkened fill.
  auto unfilled = Draw(54, {{447, 0x100000}});
  EXPECT_EQ(unfilled->GetPaths().size(), 3u);
  EXPECT_EQ(unfilled->GetPaths()[2]->GetFill(), nullptr);
  // An adjust2Value of 21600 leaves no room for the rolls: Q = 0.
  auto flat = Draw(54, {{328, 21600}});
  ExpectAllFinite(*flat);
  // The first point's y is 2700 with the default adjust values and falls to 0 here.
  EXPECT_EQ(Starts(*flat->GetPaths()[0])[0], (XY{5400, 0}));
}

// The control points stand V above and below the edge: 2700 - 9353.08 = -6653 and 2700 + 9353.08 =
// 12053. The bottom edge is the same wave 16200 lower, run from right to left so that the outline
// closes. In the second case each run is 10800 wide, the top one from 0 to 10800 and the bottom
// one from 10800 to 21600, and slanted sides join them.
TEST(PresetRibbonTest, Wave) {
  // A = 2700, V = 9353.08; the run spans the width, c = 7100.87.
  ExpectPath(*Draw(64), 0,
             Outline()
                 .Cubic({0, 2700}, {7100, -6653}, {14499, 12053}, {21600, 2700})
                 .Lines({{21600, 2700}, {21600, 18900}})
                 .Cubic({21600, 18900}, {14499, 28253}, {7100, 9546}, {0, 18900})
                 .Lines({{0, 18900}, {0, 2700}}));
  // Past 10800 the run sits at the left on top: P = 10800.
  ExpectPath(*Draw(64, {{328, 16200}}), 0,
             Outline()
                 .Cubic({0, 2700}, {3550, -6653}, {7249, 12053}, {10800, 2700})
                 .Lines({{10800, 2700}, {21600, 18900}})
                 .Cubic({21600, 18900}, {18049, 28253}, {14350, 9546}, {10800, 18900})
                 .Lines({{10800, 18900}, {0, 2700}}));
  // No amplitude: straight edges.
  auto flat = Draw(64, {{327, 0}});
  // The cast is unchecked and relies on the first segment being a cubic. With no amplitude both
  // its control points must lie on the top edge at 0.
  const auto& top = static_cast<const CubicBezier&>(*flat->GetPaths()[0]->GetSegments()[0]);
  EXPECT_EQ(top.ControlPoint().GetY(), 0);
  EXPECT_EQ(top.ControlPoint2().GetY(), 0);
}

TEST(PresetFlowchartTest, Outlines) {
  // Negative coordinates truncate toward zero: cx = (-103 + 100) / 2 = -1,
  // Y(0.216) = -50 + 21.6 = -28.
  const PresetFrame f = Frame(-103, -50, 100, 50);
  struct Case {
    int type;
    std::vector<XY> corners;
  };
  // Fractions are taken of the 203 by 100 box: 20 percent of the height is -30 and 80 percent is
  // 30. The corners of 125 are not in ring order, so its two long edges cross in the middle. The
  // diamond, 126, also has a horizontal line through its centre.
  const std::vector<Case> cases = {
      {118, {{-103, -28}, {100, -50}, {100, 50}, {-103, 50}}},
      {121, {{-64, -50}, {100, -50}, {100, 50}, {-103, 50}, {-103, -30}}},
      {125, {{-103, -50}, {100, -50}, {-103, 50}, {100, 50}}},
      {177, {{-103, -50}, {100, -50}, {100, 30}, {-1, 50}, {-103, 30}}},
      {126, {{-1, -50}, {-103, 0}, {-1, 50}, {100, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto list = preset::DrawFlowchartSymbol(c.type, f);
    ASSERT_EQ(list->GetPaths().size(), c.type == 126 ? 2u : 1u);
    ExpectPath(*list, 0, Outline().Polygon(c.corners));
    // The dividing line is a path of its own because it must not take part in the fill.
    if (c.type == 126) ExpectPath(*list, 1, Outline(false, true).Lines({{-103, 0}, {100, 0}}));
  }
  // The document's second control point lies below the box.
  ExpectPath(*Draw(114), 0,
             Outline()
                 .Lines({{0, 0}, {21600, 0}, {21600, 17280}})
                 .Quad({21600, 17280}, {16740, 17280}, {11664, 19785})
                 .Quad({11664, 19785}, {6480, 22680}, {0, 20088})
                 .Lines({{0, 20088}, {0, 0}}));
}

// Fills come first and lines second, three of each. The pages are offset by dx and dy, and their
// right edges end at 80 percent of the page height, 14342.4, plus the offset: 14342, 16178 and
// 18014.
TEST(PresetFlowchartTest, Multidocument) {
  // dx = 1512, dy = 1836, a page 18576 by 17928; the front page from 3672.
  auto list = Draw(115);
  ASSERT_EQ(list->GetPaths().size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const Path& p = *list->GetPaths()[i];
    EXPECT_EQ(p.IsFilled(), i < 3) << i;
    for (const auto& s : p.GetSegments()) EXPECT_EQ(s->Flags(), i < 3 ? 0 : PathSegment::kStroked) << i;
  }
  // The back page is filled only where the middle page leaves it visible, a strip along the top
  // and the right. It returns to its first point and has no stroke.
  ExpectPath(
      *list, 0,
      Outline().Lines(
          {{3024, 0}, {21600, 0}, {21600, 14342}, {20088, 14342}, {20088, 1836}, {3024, 1836}, {3024, 0}},
          0));
  // The first line path runs once round all three pages together, stepping down at the right and
  // back up at the left.
  ExpectPath(*list, 3,
             Outline(false, true)
                 .Lines({{3024, 0},
                         {21600, 0},
                         {21600, 14342},
                         {20088, 14342},
                         {20088, 16178},
                         {18576, 16178},
                         {18576, 18014}})
                 .Quad({18576, 18014}, {14396, 18014}, {10031, 20094})
                 .Quad({10031, 20094}, {5572, 22496}, {0, 20345})
                 .Lines({{0, 20345}, {0, 3672}, {1512, 3672}, {1512, 1836}, {3024, 1836}, {3024, 0}}));
  // The last path is the middle page's top and right edge, which lies inside the common outline
  // and so is missing from it.
  ExpectPath(*list, 5, Outline(false, true).Lines({{3024, 1836}, {20088, 1836}, {20088, 14342}}));
}

TEST(PresetBracketTest, Outlines) {
  auto shape = MakeShape(185, kSquare);
  // The pairs take the shorter side: 200 x 3000 / 21600 = 27.
  ExpectPath(*preset::DrawBracket(185, *shape, Frame(0, 0, 2000, 200)), 0,
             Outline()
                 .Arc({27, 0}, {0, 27}, {27, 27}, 27, 27, kCcw)
                 .Lines({{0, 27}, {0, 173}})
                 .Arc({0, 173}, {27, 200}, {27, 173}, 27, 27, kCcw)
                 .Closing({27, 200}, {1973, 200})
                 .Arc({1973, 200}, {2000, 173}, {1973, 173}, 27, 27, kCcw)
                 .Lines({{2000, 173}, {2000, 27}})
                 .Arc({2000, 27}, {1973, 0}, {1973, 27}, 27, 27, kCcw)
                 .Closing({1973, 0}, {27, 0}));
  // T + B odd: cy = 50.5, so the mid-height points are 40, 50 and 60.
  shape = MakeShape(186, kSquare, {{327, 2200}});
  // The radius is 101 x 2200 / 21600 = 10.2, so 10. The spines stand at 10 and 990, one radius in
  // from the tips at 0 and 1000. With the centre at 50.5 the arcs end at 40.5 and 60.5, cut to 40
  // and 60.
  ExpectPath(*preset::DrawBracket(186, *shape, Frame(0, 0, 1000, 101)), 0,
             Outline()
                 .Arc({20, 0}, {10, 10}, {20, 10}, 10, 10, kCcw)
                 .Lines({{10, 10}, {10, 40}})
                 .Arc({10, 40}, {0, 50}, {0, 40}, 10, 10, kCw)
                 .Arc({0, 50}, {10, 60}, {0, 60}, 10, 10, kCw)
                 .Lines({{10, 60}, {10, 91}})
                 .Arc({10, 91}, {20, 101}, {20, 91}, 10, 10, kCcw)
                 .Closing({20, 101}, {980, 101})
                 .Arc({980, 101}, {990, 91}, {980, 91}, 10, 10, kCcw)
                 .Lines({{990, 91}, {990, 60}})
                 .Arc({990, 60}, {1000, 50}, {1000, 60}, 10, 10, kCw)
                 .Arc({1000, 50}, {990, 40}, {1000, 40}, 10, 10, kCw)
                 .Lines({{990, 40}, {990, 10}})
                 .Arc({990, 10}, {980, 0}, {980, 10}, 10, 10, kCcw)
                 .Closing({980, 0}, {20, 0}));
  // An odd width: hw = 3, the tips one unit left of R. r = 1000 x 1500 /
  // 21600 = 69, the point at m = 500.
  shape = MakeShape(87, kSquare);
  // Half of 7 in whole numbers is 3, and both arcs use it as their width, so the brace spans 0 to
  // 6 instead of 0 to 7. The arcs next to the point turn opposite to those at the ends.
  ExpectPath(*preset::DrawBracket(87, *shape, Frame(0, 0, 7, 1000)), 0,
             Outline()
                 .Arc({6, 0}, {3, 69}, {6, 69}, 3, 69, kCcw)
                 .Lines({{3, 69}, {3, 431}})
                 .Arc({3, 431}, {0, 500}, {0, 431}, 3, 69, kCw)
                 .Arc({0, 500}, {3, 569}, {0, 569}, 3, 69, kCw)
                 .Lines({{3, 569}, {3, 931}})
                 .Arc({3, 931}, {6, 1000}, {6, 931}, 3, 69, kCcw)
                 .Closing({6, 1000}, {6, 0}));
  // Here 328 moves the point up: 1000 x 5400 / 21600 = 250, with the arcs around it ending at 181
  // and 319. This brace is measured from the right edge, so the spare unit lies at the left, and
  // every turn is the reverse of the left brace's.
  shape = MakeShape(88, kSquare, {{328, 5400}});
  ExpectPath(*preset::DrawBracket(88, *shape, Frame(0, 0, 7, 1000)), 0,
             Outline()
                 .Arc({1, 0}, {4, 69}, {1, 69}, 3, 69, kCw)
                 .Lines({{4, 69}, {4, 181}})
                 .Arc({4, 181}, {7, 250}, {7, 181}, 3, 69, kCcw)
                 .Arc({7, 250}, {4, 319}, {7, 319}, 3, 69, kCcw)
                 .Lines({{4, 319}, {4, 931}})
                 .Arc({4, 931}, {1, 1000}, {1, 931}, 3, 69, kCw)
                 .Closing({1, 1000}, {1, 0}));
  // The right bracket: radii (W, r), r = 1000 x 3000 / 21600 = 138.
  shape = MakeShape(86, kSquare);
  // These arcs span the full width of 100, so their two radii differ and swapping them would show.
  ExpectPath(*preset::DrawBracket(86, *shape, Frame(0, 0, 100, 1000)), 0,
             Outline()
                 .Arc({0, 0}, {100, 138}, {0, 138}, 100, 138, kCw)
                 .Lines({{100, 138}, {100, 862}})
                 .Arc({100, 862}, {0, 1000}, {0, 862}, 100, 138, kCw)
                 .Closing({0, 1000}, {0, 0}));
}

TEST(PresetBracketTest, SingleBracketsCarryLineEndsEndFirst) {
  // A triangle at the end, an open head at the start.
  auto shape = MakeShape(85, kSquare, {{464, 5}, {465, 1}});
  auto list = preset::DrawBracket(85, *shape, Frame(0, 0, 100, 1000));
  // Path 0 is the bracket itself and the heads follow. Though the outline runs from (100, 0) down
  // to (100, 1000), the head at its end comes before the one at its start.
  ASSERT_EQ(list->GetPaths().size(), 3u);
  EXPECT_EQ(Starts(*list->GetPaths()[1])[0], (XY{100, 1000}));
  EXPECT_TRUE(list->GetPaths()[1]->IsFilled());
  EXPECT_EQ(Starts(*list->GetPaths()[2])[0], (XY{100, 0}));
  EXPECT_FALSE(list->GetPaths()[2]->IsFilled());
  // The heads point along the horizontal tangent: the rear corners lie left
  // of the tips.
  for (const auto& [x, y] : Starts(*list->GetPaths()[1])) EXPECT_LE(x, 100);
  // The pairs have none.
  shape = MakeShape(185, kSquare, {{464, 1}, {465, 1}});
  EXPECT_EQ(preset::DrawBracket(185, *shape, Frame(0, 0, 100, 1000))->GetPaths().size(), 1u);
}

// The two lobes have mirrored centres, 5940 and 15660. Their outer points 410 and 21189 add up to
// 21599, not 21600, because each is truncated by itself.
TEST(PresetSymbolTest, HeartAndBlockArc) {
  Outline heart;
  heart.Lines({{10800, 21600}, {21189, 7344}})
      .Arc({21189, 7344}, {10800, 2306}, {15660, 5400}, 5940, 5400, kCcw)
      .Arc({10800, 2306}, {410, 7344}, {5940, 5400}, 5940, 5400, kCcw)
      .Lines({{410, 7344}, {10800, 21600}});
  ExpectPath(*Draw(74), 0, heart);
  // Type 74 has no adjustable part: setting 327 must leave the outline unchanged.
  ExpectPath(*Draw(74, {{327, 3000}}), 0, heart);
  // 180 degrees and 5400: the upper half of a ring half as wide inside.
  ExpectPath(*Draw(95), 0,
             Outline()
                 .Lines({{16200, 10800}, {21600, 10800}})
                 .Arc({21600, 10800}, {0, 10800}, {10800, 10800}, 10800, 10800, kCcw)
                 .Lines({{0, 10800}, {5400, 10800}})
                 .Arc({5400, 10800}, {16200, 10800}, {10800, 10800}, 5400, 5400, kCw));
}

// All three circles get (10800, 0) as start point, although it lies on the face only and not on
// the eyes, whose radius is 1134. The right eye is centred at 14399, one short of the mirrored
// 14400, through truncation.
TEST(PresetSymbolTest, SmileyFace) {
  auto list = Draw(96);
  ASSERT_EQ(list->GetPaths().size(), 4u);
  ExpectPath(*list, 0, Outline().Ellipse({10800, 0}, {10800, 10800}, 10800, 10800));
  ExpectPath(*list, 1, Outline().Ellipse({10800, 0}, {7200, 7200}, 0.0525 * 21600, 0.0525 * 21600));
  ExpectPath(*list, 2, Outline().Ellipse({10800, 0}, {14399, 7200}, 0.0525 * 21600, 0.0525 * 21600));
  // Corners at 15470, the middle at 17580: the control point at 19690.
  ExpectPath(*list, 3, Outline(false, true).Quad({4860, 15470}, {10800, 19690}, {16740, 15470}));
  EXPECT_EQ(FillOf(*list->GetPaths()[1]), 0xFFD8D8D8u);
  EXPECT_EQ(FillOf(*list->GetPaths()[2]), 0xFFD8D8D8u);
  EXPECT_EQ(list->GetPaths()[0]->GetFill(), nullptr);
  // 16525 gives a straight mouth; no fill of their own for the eyes of an
  // unfilled face.
  list = Draw(96, {{327, 16525}, {447, 0x100000}});
  // In the default mouth the corners and the middle add up to 33050. At 16525, half of that, they
  // coincide, and the control point falls on the same height.
  ExpectPath(*list, 3, Outline(false, true).Quad({4860, 16525}, {10800, 16525}, {16740, 16525}));
  EXPECT_EQ(list->GetPaths()[1]->GetFill(), nullptr);
}

TEST(PresetSymbolTest, SunRays) {
  // Disc radius 5400, ray bases on radius 6750, each base 0.4707 wide.
  auto list = Draw(183);
  // One disc and eight rays, which follow counterclockwise from the right. The first tip is at
  // (21600, 10800), and the second at 10800 + 10800 x 0.7071 = 18436 across and 10800 - 7636.75 =
  // 3163 down.
  ASSERT_EQ(list->GetPaths().size(), 9u);
  ExpectPath(*list, 0, Outline().Ellipse({10800, 0}, {10800, 10800}, 5400, 5400));
  ExpectPath(*list, 1, Outline().Lines({{21600, 10800}, {17363, 12374}, {17363, 9225}, {21600, 10800}}));
  ExpectPath(*list, 2, Outline().Lines({{18436, 3163}, {16554, 7271}, {14328, 5045}, {18436, 3163}}));
  ExpectPath(*list, 3, Outline().Lines({{10800, 0}, {12374, 4236}, {9225, 4236}, {10800, 0}}));
}

TEST(PresetSymbolTest, SunWithoutRayBaseWidthKeepsEighthTurns) {
  // At 14400 the ray-base ellipse shrinks to rounding residue: the rays
  // stand an eighth turn apart with their bases at the centre.
  auto list = Draw(183, {{327, 14400}});
  ASSERT_EQ(list->GetPaths().size(), 9u);
  ExpectAllFinite(*list);
  // The two values of 10799 are coordinates a hair below 10800 that truncation takes down a whole
  // unit. Eight different tips show that the angle still advances although the bases have
  // collapsed.
  const std::vector<XY> tips = {{21600, 10800}, {18436, 3163}, {10800, 0},     {3163, 3163},
                                {0, 10799},     {3163, 18436}, {10799, 21600}, {18436, 18436}};
  for (size_t i = 0; i < 8; ++i) {
    const auto starts = Starts(*list->GetPaths()[i + 1]);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], tips[i]) << "ray " << i;
    // The second start is the first base corner. It may land one unit beside the centre, hence the
    // tolerance.
    EXPECT_NEAR(starts[1].first, 10800, 1) << "ray " << i;
  }
  // A box of no width: every point on the one column.
  auto shape = MakeShape(183, kSquare);
  // With no width the two axes differ in scale without limit, so the heights only have to be
  // finite.
  list = preset::DrawSun(*shape, Frame(100, 0, 100, 1000));
  ASSERT_EQ(list->GetPaths().size(), 9u);
  for (size_t i = 1; i < 9; ++i)
    for (const auto& [x, y] : Starts(*list->GetPaths()[i])) {
      EXPECT_EQ(x, 100);
      EXPECT_TRUE(std::isfinite(y));
    }
}

// Both arcs share the centre on the right edge. The outer one climbs from bottom to top past the
// left side, and the inner one comes back down with a width of 21600 less the adjust value, 10800
// by default. At 21600 that width is 0, so a line takes the arc's place.
TEST(PresetSymbolTest, Moon) {
  ExpectPath(*Draw(184), 0,
             Outline()
                 .Arc({21600, 21600}, {21600, 0}, {21600, 10800}, 21600, 10800, kCw)
                 .Arc({21600, 0}, {21600, 21600}, {21600, 10800}, 10800, 10800, kCcw));
  // 21600: the inner curve has no width and becomes the right edge.
  ExpectPath(*Draw(184, {{327, 21600}}), 0,
             Outline()
                 .Arc({21600, 21600}, {21600, 0}, {21600, 10800}, 21600, 10800, kCw)
                 .Lines({{21600, 0}, {21600, 21600}}));
}

TEST(PresetScrollTest, VerticalScroll) {
  // r = 2700 x 500 / 21600 / 2 = 31.25 on a tall thin box.
  auto shape = MakeShape(97, kSquare);
  // The shorter side, 500, sets the roll radius. Positions are multiples of it counted from the
  // edges and then truncated: 2r = 62.5 gives 62, 3r = 93.75 gives 93, and 3000 - 2r = 2937.5
  // gives 2937.
  auto list = preset::DrawScroll(97, *shape, Frame(0, 0, 500, 3000), nullptr, nullptr);
  ASSERT_EQ(list->GetPaths().size(), 3u);
  // Kept as a double for the radii; the small curls use exactly half of it, 15.625.
  const double r = 31.25;
  ExpectPath(*list, 0,
             Outline()
                 .Lines({{62, 2937}, {31, 2937}})
                 .Arc({31, 2937}, {31, 3000}, {31, 2968}, r, r, kCcw)
                 .Lines({{31, 3000}, {406, 3000}})
                 .Arc({406, 3000}, {437, 2968}, {406, 2968}, r, r, kCcw)
                 .Lines({{437, 2968}, {437, 62}, {468, 62}})
                 .Arc({468, 62}, {468, 0}, {468, 31}, r, r, kCcw)
                 .Lines({{468, 0}, {93, 0}})
                 .Arc({93, 0}, {62, 31}, {93, 31}, r, r, kCcw)
                 .Lines({{62, 31}, {62, 2937}}));
  ExpectPath(*list, 1,
             Outline(false, true)
                 .Lines({{62, 2937}, {62, 2968}})
                 .Arc({93, 0}, {93, 62}, {93, 31}, r, r, kCw, true)
                 .Lines({{93, 62}, {437, 62}}));
  ExpectPath(*list, 2,
             Outline()
                 .Arc({31, 2937}, {62, 2968}, {31, 2968}, r, r, kCcw)
                 .Lines({{62, 2968}, {31, 2968}})
                 .Arc({31, 2968}, {31, 2937}, {31, 2953}, r / 2, r / 2, kCcw)
                 .Arc({93, 31}, {93, 62}, {93, 46}, r / 2, r / 2, kCcw, true)
                 .Arc({93, 62}, {125, 31}, {93, 31}, r, r, kCcw)
                 .Lines({{125, 31}, {93, 31}}));
  EXPECT_EQ(FillOf(*list->GetPaths()[2]), 0xFFD8D8D8u);
  // The frame's filled flag, not a property of the shape, switches the darkened curls off here.
  list = preset::DrawScroll(97, *shape, Frame(0, 0, 500, 3000, false), nullptr, nullptr);
  EXPECT_EQ(list->GetPaths()[2]->GetFill(), nullptr);
}

TEST(PresetScrollTest, HorizontalScrollIsTheTransposedVertical) {
  // L = 100, T = 50, R = 300, B = 150: r = 6.25, drawn in the transposed box
  // and mirrored back, arcs turning the other way.
  auto shape = MakeShape(98, kSquare);
  auto list = preset::DrawScroll(98, *shape, Frame(100, 50, 300, 150), nullptr, nullptr);
  ASSERT_EQ(list->GetPaths().size(), 3u);
  // The vertical body starts at (2r, height - 2r). With x and y exchanged that is 100 + 187.5 =
  // 287 across and 50 + 12.5 = 62 down. Exchanging the axes is a reflection, which is why the
  // first arc is kCw here and kCcw in the vertical scroll.
  const auto& body = *list->GetPaths()[0];
  ASSERT_GE(body.GetSegments().size(), 3u);
  EXPECT_EQ(body.GetSegments()[0]->StartPoint(), Point2D(287, 62));
  EXPECT_EQ(body.GetSegments()[0]->EndPoint(), Point2D(287, 56));
  Outline expected;
  expected.Lines({{287, 62}, {287, 56}}).Arc({287, 56}, {300, 56}, {293, 56}, 6.25, 6.25, kCw);
  const auto want = expected.Lines();
  const auto got = Describe(body);
  // Only the opening of the outline is compared, so the result must be at least that long before
  // its front part is copied.
  ASSERT_GE(got.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(want.size())), want);
  // Every point lies in the shape's own box, but for the fraction of a unit
  // by which an arc about a truncated centre reaches past it.
  for (const auto& path : list->GetPaths())
    for (const auto& [x, y] : Starts(*path)) {
      EXPECT_TRUE(x >= 99 && x <= 301) << x;
      EXPECT_TRUE(y >= 49 && y <= 151) << y;
    }
}

// Each edge holds two full waves, each 10800 wide. The top runs left to right and the bottom right
// to left, so the bottom lists the same control columns in reverse.
TEST(PresetScrollTest, DoubleWave) {
  // a = 1350, d = W; h = 3550.43, v = 4676.54.
  const double h = 0.09490017946493762 * 21600 * 3.464101615137754 * 0.5;
  const double v = 1350 * 3.464103230276262;
  const double hx = std::trunc(h), rh = std::trunc(21600 - h), mh = std::trunc(10800 - h),
               ph = std::trunc(10800 + h);
  // std::trunc cuts toward zero, as a conversion to a whole number does. It matters for the
  // control points above the box: 1350 - 4676.54 = -3326.54 becomes -3326, where rounding down
  // would give -3327.
  const double up = std::trunc(1350 - v), dn = std::trunc(1350 + v), bup = std::trunc(20250 - v),
               bdn = std::trunc(20250 + v);
  ExpectPath(*Draw(188), 0,
             Outline()
                 .Cubic({0, 1350}, {hx, up}, {mh, dn}, {10800, 1350})
                 .Cubic({10800, 1350}, {ph, up}, {rh, dn}, {21600, 1350})
                 .Lines({{21600, 1350}, {21600, 20250}})
                 .Cubic({21600, 20250}, {rh, bdn}, {ph, bup}, {10800, 20250})
                 .Cubic({10800, 20250}, {mh, bdn}, {hx, bup}, {0, 20250})
                 .Lines({{0, 20250}, {0, 1350}}));
  // adjust2 0 and 21600: the waves shrink to points joined by the sides.
  for (const auto& [adjust2, top, bottom] :
       {std::tuple{0u, 21600.0, 0.0}, std::tuple{21600u, 0.0, 21600.0}}) {
    auto list = Draw(188, {{328, adjust2}});
    for (const auto& seg : list->GetPaths()[0]->GetSegments()) {
      Point2D p[4];
      const int n = seg->GetPoints(p);
      for (int i = 0; i < n; ++i) {
        // The height picks out the ends of the curves, as control points lie at other heights. All
        // ends on the top edge must then share one x, and all on the bottom edge the opposite one.
        if (p[i].GetY() == 1350) {
          EXPECT_EQ(p[i].GetX(), top);
        }
        if (p[i].GetY() == 20250) {
          EXPECT_EQ(p[i].GetX(), bottom);
        }
      }
    }
  }
}

// The cloud comes first, then three bubbles shrinking 3 : 2 : 1 toward the tip. Each bubble's
// start point is its centre plus its radius across, for instance 3776 + 1782 = 5558, and the last
// is centred on the tip itself.
TEST(PresetCloudTest, DefaultsTrailDownToTheLeft) {
  auto list = Draw(106);
  ASSERT_EQ(list->GetPaths().size(), 4u);
  const auto& cloud = *list->GetPaths()[0];
  ASSERT_EQ(cloud.GetSegments().size(), 48u);
  EXPECT_EQ(cloud.GetSegments()[0]->StartPoint(), Point2D(7084, 2613));
  // The steps sum to 0.0008 of the box right and up: the outline ends just
  // beside its start.
  EXPECT_NEAR(cloud.GetSegments().back()->EndPoint().GetX(), 7084 + 0.0008 * 21600, 1e-6);
  EXPECT_NEAR(cloud.GetSegments().back()->EndPoint().GetY(), 2613 - 0.0008 * 21600, 1e-6);
  // Each curve must start exactly where the one before it ended. The small gap between the last
  // end and the first start is left out of this loop and covered by the two tolerances above.
  for (size_t i = 1; i < 48; ++i)
    EXPECT_EQ(cloud.GetSegments()[i]->StartPoint(), cloud.GetSegments()[i - 1]->EndPoint());
  // Tip (1000, 25600); bubbles at 12720.9 and 15829.9 from the centre.
  ExpectPath(*list, 1, Outline().Ellipse({5558, 21406}, {3776, 21406}, 1782, 1782));
  ExpectPath(*list, 2, Outline().Ellipse({3248, 23998}, {2060, 23998}, 1188, 1188));
  ExpectPath(*list, 3, Outline().Ellipse({1594, 25600}, {1000, 25600}, 594, 594));
}

TEST(PresetCloudTest, TallCloudAndFlatBoxes) {
  // 1000 x 4000, tip right of it at mid-height: k = 4, the trail horizontal.
  auto shape = MakeShape(106, kSquare, {{327, 30000}, {328, 10800}});
  auto list = preset::DrawCloudCallout(*shape, Frame(0, 0, 1000, 4000));
  ASSERT_EQ(list->GetPaths().size(), 4u);
  // Radii scale with each axis separately: 1782 / 21600 is 0.0825, giving 82.5 across and 330
  // down. The tip is at 30000 / 21600 x 1000 = 1388, and only x changes along the trail.
  ExpectPath(*list, 1, Outline().Ellipse({1193, 2000}, {1111, 2000}, 82.5, 330));
  ExpectPath(*list, 2, Outline().Ellipse({1332, 2000}, {1277, 2000}, 55, 220));
  ExpectPath(*list, 3, Outline().Ellipse({1415, 2000}, {1388, 2000}, 27.5, 110));
  // A half size of 0 gives no scale between the axes: the trail is laid
  // out unscaled, and every point stays finite.
  shape = MakeShape(106, kSquare);
  // Half of a side of 1 is 0 in whole numbers, so the first two boxes have one half size of 0 and
  // the third has two.
  for (const PresetFrame& f : {Frame(0, 0, 1000, 1), Frame(0, 0, 1, 1000), Frame(5, 5, 5, 5)}) {
    list = preset::DrawCloudCallout(*shape, f);
    ASSERT_EQ(list->GetPaths().size(), 4u);
    ExpectAllFinite(*list);
  }
  // The small bubble still sits on the tip (46, 1) of the flat box.
  list = preset::DrawCloudCallout(*shape, Frame(0, 0, 1000, 1));
  // The tip is 1000 x 1000 / 21600 = 46.3 across and 25600 / 21600 = 1.2 down. The bubble keeps
  // its fractional height of 0.0275 although its centre is whole.
  ExpectPath(*list, 3, Outline().Ellipse({73, 1}, {46, 1}, 27.5, 0.0275));
}

TEST(PresetFigureTest, EveryTypeOfTheFamilyDraws) {
  // A new figure type belongs in this list as well; no other test here goes through all of them.
  // It asks only for a non-empty result with finite points, not for a particular outline.
  for (const int type : {17, 61, 62, 53, 54,  107, 108, 64, 114, 115, 118, 121, 125, 126, 177,
                         85, 86, 87, 88, 185, 186, 74,  95, 96,  183, 184, 97,  98,  188, 106}) {
    SCOPED_TRACE(type);
    auto list = Draw(type);
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->GetPaths().empty());
    ExpectAllFinite(*list);
    // Extreme adjust values stay finite too.
    auto wild = Draw(type, {{327, 0x7FFFFFFF}, {328, 0x80000000}});
    // Read as signed numbers, the two values are the largest and the smallest that 32 bits hold,
    // so sums and products with them must not spoil a coordinate.
    ASSERT_NE(wild, nullptr);
    ExpectAllFinite(*wild);
  }
}

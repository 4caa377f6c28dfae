// Shapes of type 100 drawn by their name: from their own vertices, from a
// built-in outline, or dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/tests/PresetTestSupport.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"

namespace {

using namespace preset_test;

// Builds type 100 shapes in memory, draws them through PresetGeometry and compares the resulting
// paths point by point. Each test fills a Named description, MakeNamed turns it into a Shape with
// a property table, and the fixture's Draw passes it on together with a presentation that has a
// log. A null list means the shape was dropped; the tests then expect the shape to be marked not
// drawable as well. Expected coordinates come from the anchor rectangle, or straight from the
// vertices when a shape brings its own.
constexpr uint16_t kVertices = 325, kSegments = 326, kName = 896;
// Element size that MakeNamed stores for vertices by default. A vertex is two 16-bit words, yet a
// stored size of 4 is refused for "Gear" and for the empty name, so the tests use 4 to make the
// size check fail.
constexpr uint16_t kVertexOutline = 0xFFF0;

// A name as the file holds it: UTF-16 with its terminating zero.
std::vector<uint8_t> NameBytes(const std::string& name) {
  // Low byte first, then a zero high byte, so only plain ASCII names come out right. "Gear" gives
  // 10 bytes: four pairs and the two terminating zeros. An empty name still gives two bytes, which
  // differs from having no name property.
  std::vector<uint8_t> out;
  for (char c : name) out.push_back(uint8_t(c)), out.push_back(0);
  out.push_back(0), out.push_back(0);
  return out;
}

// Description of one test shape, to be changed freely before MakeNamed reads it. The has flags
// decide whether a property is stored; filling vertices or segments without setting its flag
// leaves the property out.
struct Named {
  explicit Named(std::string n, bool withName = true, Props p = {})
      : name(std::move(n)), hasName(withName), props(std::move(p)) {}
  std::string name;
  bool hasName = true;
  Props props;
  std::vector<std::pair<int16_t, int16_t>> vertices;
  bool hasVertices = false;
  uint16_t elementSize = kVertexOutline;
  std::vector<uint16_t> segments;
  bool hasSegments = false;
  ShapeRect anchor = kSquare;
};

// Builds the shape with its stored counts taken from the data, so they match. A test that needs a
// wrong count has to assemble its shape by hand. The property table must be set before the loop,
// which adds entries through it.
std::unique_ptr<Shape> MakeNamed(const Named& n) {
  auto shape = std::make_unique<Shape>(1, 0, 100);
  shape->SetBounds(n.anchor);
  shape->SetPropertyTable(std::make_unique<HashTable>());
  for (auto [id, value] : n.props)
    shape->GetPropertyTable()->AddEntry(std::make_unique<HashTableEntry>(id, value));
  if (n.hasName) AddComplex(*shape, kName, NameBytes(n.name));
  if (n.hasVertices) {
    std::vector<uint16_t> words;
    // The cast keeps the bit pattern, so a negative coordinate survives as its 16-bit two's
    // complement value.
    for (auto [x, y] : n.vertices) words.push_back(uint16_t(x)), words.push_back(uint16_t(y));
    // The count is in vertices, not words: 12 vertices are stored as 24 words with a count of 12.
    AddComplex(*shape, kVertices, ArrayBytes(words, uint16_t(n.vertices.size()), n.elementSize));
  }
  if (n.hasSegments) AddComplex(*shape, kSegments, ArrayBytes(n.segments, uint16_t(n.segments.size()), 2));
  return shape;
}

// n vertices along a zigzag, each distinct.
std::vector<std::pair<int16_t, int16_t>> Zigzag(int n) {
  std::vector<std::pair<int16_t, int16_t>> v;
  // The x value is 100 times the index, so an expected point tells which vertex was used: (800, 0)
  // is vertex 8. Zigzag(3) gives (0, 0), (100, 50), (200, 0). Beyond 328 vertices x would no
  // longer fit 16 bits.
  for (int i = 0; i < n; ++i) v.emplace_back(int16_t(100 * i), int16_t(i % 2 ? 50 : 0));
  return v;
}

class NamedShapeTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::path(FW_TEST_BINARY_DIR) / "namedshapes";
    // The log is given a path in this folder, so the folder is made first. A folder left by an
    // earlier run is no error.
    std::filesystem::create_directories(dir_);
    log_ = std::make_unique<ConversionLog>((dir_ / "log.html").string(), ConversionLog::kOutputHtml, 0, 9, 9);
    presentation_.SetLog(log_.get());
  }
  // Draws without a slide. The caller owns the returned list, which is null when the shape is
  // dropped.
  std::unique_ptr<PathList> Draw(Shape& shape) {
    return PresetGeometry().DrawPresetShape(100, shape, &presentation_, nullptr);
  }
  std::filesystem::path dir_;
  // Declared before presentation_, which gets a plain pointer to it. Members are destroyed in
  // reverse order, so the log outlives the presentation; keep this order.
  std::unique_ptr<ConversionLog> log_;
  Presentation presentation_;
};

}  // namespace

TEST_F(NamedShapeTest, VertexRunsDrawOnePathEach) {
  // computr1 with runs of 4, 2 and 3 lines: vertices 0-4, 5-7 and 8-11.
  Named n{"computr1"};
  n.vertices = Zigzag(12), n.hasVertices = true;
  // Each 0x4000 is followed by a line count, and 0x8000 ends the table. A run of n lines uses n +
  // 1 vertices, so the starts are 0, then 0 + 4 + 1 = 5, then 5 + 2 + 1 = 8. The 0x6001 entries
  // add no edge back to the start, as the walks below show.
  n.segments = {0x4000, 4, 0x6001, 0x4000, 2, 0x6001, 0x4000, 3, 0x6001, 0x8000}, n.hasSegments = true;
  auto shape = MakeNamed(n);
  auto list = Draw(*shape);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetPaths().size(), 3u);
  EXPECT_EQ(Walk(*list->GetPaths()[0]), (Points{{0, 0}, {100, 50}, {200, 0}, {300, 50}, {400, 0}}));
  EXPECT_EQ(Walk(*list->GetPaths()[1]), (Points{{500, 50}, {600, 0}, {700, 50}}));
  EXPECT_EQ(Walk(*list->GetPaths()[2]), (Points{{800, 0}, {900, 50}, {1000, 0}, {1100, 50}}));
  // Of the three runs only the first is filled; the later ones are strokes on top of it.
  EXPECT_TRUE(list->GetPaths()[0]->IsFilled());
  EXPECT_FALSE(list->GetPaths()[1]->IsFilled());
  EXPECT_FALSE(list->GetPaths()[2]->IsFilled());
  for (const auto& path : list->GetPaths()) EXPECT_TRUE(path->IsStroked());
  EXPECT_TRUE(shape->IsDrawable());
}

TEST_F(NamedShapeTest, VertexRunsReadOnlyWhatTheArraysHold) {
  struct Case {
    const char* what;
    uint16_t claimedVertices;
    std::vector<uint16_t> segments;
    // Expected lines per path, one entry for each 0x4000. In "run past the end" the first run
    // takes vertices 0 and 1, and the second starts on vertex 2, the last, so it has no line left.
    // In "negative run" 0xFFFF counts as -1 and moves the start by -1 + 1 = 0, so the run of 2
    // still begins at vertex 0.
    std::vector<size_t> lines;
  };
  // Three vertices stored whatever the count says; runs longer than the
  // vertices stop at the last one; a run that is not a line count moves
  // the start but draws nothing outside the vertices.
  const std::vector<Case> cases = {
      {"count beyond the bytes", 1000, {0x4000, 100, 0x8000}, {2}},
      {"run past the end", 3, {0x4000, 1, 0x4000, 30000, 0x8000}, {1, 0}},
      {"negative run", 3, {0x4000, 0xFFFF, 0x4000, 2, 0x8000}, {0, 2}},
      {"escape after move-to", 3, {0x4000, 0xAA01, 0x4000, 1, 0x8000}, {0, 0}},
      {"no runs", 3, {0x8000}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shape = std::make_unique<Shape>(1, 0, 100);
    shape->SetBounds(kSquare);
    shape->SetPropertyTable(std::make_unique<HashTable>());
    AddComplex(*shape, kName, NameBytes("Gear"));
    AddComplex(*shape, kVertices, ArrayBytes({0, 0, 100, 0, 100, 100}, c.claimedVertices, kVertexOutline));
    // The count claims 50 entries more than are stored, so reading has to stop at 0x8000 and not
    // rely on the count.
    AddComplex(*shape, kSegments, ArrayBytes(c.segments, uint16_t(c.segments.size() + 50), 2));
    auto list = Draw(*shape);
    ASSERT_NE(list, nullptr);
    // A run that draws nothing still yields an empty path, and a table without runs yields a list
    // without paths, not null. The check also guards the indexing below.
    ASSERT_EQ(list->GetPaths().size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(list->GetPaths()[i]->GetSegments().size(), c.lines[i]);
  }
}

TEST_F(NamedShapeTest, EmptyNameDrawsItsVerticesOrTheFrame) {
  Named withVertices{""};
  withVertices.vertices = Zigzag(3), withVertices.hasVertices = true;
  withVertices.segments = {0x4000, 2, 0x8000}, withVertices.hasSegments = true;
  auto a = MakeNamed(withVertices);
  EXPECT_EQ(Walk(*Draw(*a)->GetPaths()[0]), (Points{{0, 0}, {100, 50}, {200, 0}}));

  // The frame: inset by adjust value 5400 of the shorter side, on a wide
  // box the height (2500), on a tall one the width (25), on a square the
  // height.
  struct Case {
    const char* what;
    Named shape;
    Points outer, inner;
  };
  Named noVertices{"", false};
  noVertices.anchor = kBox;
  Named wrongSize = withVertices;  // vertices of another element size
  wrongSize.elementSize = 4, wrongSize.anchor = kBox;
  Named noSegments = withVertices;  // no segment information
  noSegments.hasSegments = false, noSegments.anchor = kBox;
  // Adjust value 10800 is half of 21600. The box is 100 by 200, so the inset is 50 and the inner
  // outline collapses to a line at x = 50 from y = 50 to 150.
  Named tall{"", true, {{327, 10800}}};
  tall.anchor = ShapeRect{0, 0, 36, 72};
  // The walk goes down the left side first. The starting corner stands twice at the end because
  // the fourth edge already returns to it and the closing piece has no length.
  const Points wideOuter = {{100, 200}, {100, 10200}, {20100, 10200}, {20100, 200}, {100, 200}, {100, 200}};
  // Inset 5400 x 10000 / 21600 = 2500 on all four sides: 100 + 2500 = 2600 and 200 + 2500 = 2700.
  const Points wideInner = {{2600, 2700},  {2600, 7700}, {17600, 7700},
                            {17600, 2700}, {2600, 2700}, {2600, 2700}};
  const std::vector<Case> cases = {
      {"no name property", noVertices, wideOuter, wideInner},
      {"vertices of another size", wrongSize, wideOuter, wideInner},
      {"no segment information", noSegments, wideOuter, wideInner},
      {"tall box",
       tall,
       {{0, 0}, {0, 200}, {100, 200}, {100, 0}, {0, 0}, {0, 0}},
       {{50, 50}, {50, 150}, {50, 150}, {50, 50}, {50, 50}, {50, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shape = MakeNamed(c.shape);
    auto list = Draw(*shape);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetPaths().size(), 2u);
    EXPECT_EQ(Walk(*list->GetPaths()[0]), c.outer);
    EXPECT_EQ(Walk(*list->GetPaths()[1]), c.inner);
    EXPECT_TRUE(list->GetPaths()[1]->IsFilled());
  }
}

TEST_F(NamedShapeTest, UnsupportedAndUnlistedNamesAreDropped) {
  struct Case {
    std::string name;
    // Names match exactly, including case and trailing blanks: "chair" is known but unsupported
    // and gets a warning, while "Chair" and "chair " are unknown and vanish silently. Both kinds
    // are dropped.
    bool warned;
  };
  const std::vector<Case> cases = {
      {"chair", true},      {"Webpage", true}, {"CurvedRibbon3", true}, {"PubBanner", true},
      {"UTurnArrow", true}, {"Chair", false},  {"chair ", false},       {"NoSuchShape", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by all cases of the loop, so only the growth since this point counts.
    const size_t before = log_->GetWarnings().size();
    auto shape = MakeNamed(Named{c.name});
    EXPECT_EQ(Draw(*shape), nullptr);
    EXPECT_FALSE(shape->IsDrawable());
    // Has to stop the test on failure, since back() on an empty warning list is undefined.
    ASSERT_EQ(log_->GetWarnings().size(), before + (c.warned ? 1 : 0));
    if (c.warned) {
      EXPECT_EQ(log_->GetWarnings().back(), "<attribute name=\"Unsupported shape\" value=\"AutoShape &apos;" +
                                                c.name + "&apos; not supported yet.\"/>");
    }
  }
  // A vertex-group name whose vertices fail the size check ends unlisted.
  Named gear{"Gear"};
  // The same broken vertices under an empty name would give the frame; "Gear" has no such
  // fallback.
  gear.vertices = Zigzag(3), gear.hasVertices = true, gear.elementSize = 4;
  gear.segments = {0x4000, 2, 0x8000}, gear.hasSegments = true;
  auto shape = MakeNamed(gear);
  EXPECT_EQ(Draw(*shape), nullptr);
  EXPECT_FALSE(shape->IsDrawable());
  // Without a presentation nothing is logged, and nothing breaks.
  auto alone = MakeNamed(Named{"chair"});
  EXPECT_EQ(PresetGeometry().DrawPresetShape(100, *alone, nullptr, nullptr), nullptr);
}

TEST_F(NamedShapeTest, FileAndComputr3UseFixedVertexFigures) {
  Named file{"File"};
  // "File" takes its vertices even with element size 4 and without a segment table, and adds an
  // edge back to the first one.
  file.vertices = Zigzag(3), file.hasVertices = true, file.elementSize = 4;
  auto f = MakeNamed(file);
  auto list = Draw(*f);
  ASSERT_EQ(list->GetPaths().size(), 1u);
  EXPECT_EQ(Walk(*list->GetPaths()[0]), (Points{{0, 0}, {100, 50}, {200, 0}, {0, 0}}));
  // No vertices at all gives one path without segments, where other names would give null.
  auto empty = MakeNamed(Named{"File"});
  auto none = Draw(*empty);
  ASSERT_EQ(none->GetPaths().size(), 1u);
  EXPECT_TRUE(none->GetPaths()[0]->GetSegments().empty());

  Named computer{"computr3"};
  // The last figure ends at x = 8400, which is vertex 84, so 85 vertices are the fewest that work.
  // The first figure starts at x = 1800, vertex 18, not at vertex 0.
  computer.vertices = Zigzag(85), computer.hasVertices = true;
  auto c = MakeNamed(computer);
  auto figures = Draw(*c);
  ASSERT_EQ(figures->GetPaths().size(), 8u);
  const size_t lines[] = {45, 4, 4, 4, 4, 4, 4, 4};
  const bool filled[] = {true, false, false, false, false, false, false, true};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(figures->GetPaths()[i]->GetSegments().size(), lines[i]) << i;
    EXPECT_EQ(figures->GetPaths()[i]->IsFilled(), filled[i]) << i;
  }
  EXPECT_EQ(P(figures->GetPaths()[0]->GetSegments()[0]->StartPoint()), (std::pair<double, double>{1800, 0}));
  EXPECT_EQ(P(figures->GetPaths()[7]->GetSegments().back()->EndPoint()),
            (std::pair<double, double>{8400, 0}));
  // Fewer vertices than its ranges need: dropped like an unlisted name.
  computer.vertices = Zigzag(84);
  auto shortOne = MakeNamed(computer);
  EXPECT_EQ(Draw(*shortOne), nullptr);
  EXPECT_FALSE(shortOne->IsDrawable());
}

TEST_F(NamedShapeTest, PolygonOutlines) {
  struct Case {
    std::string name;
    Props props;
    // Expected points, truncated to whole units. For PubTriangle 20000 x 5400 / 21600 = 5000 gives
    // x = 5100, and a quarter of the height gives y = 2700. The inner corners of PubHalfFrame lie
    // on the box's diagonal. The tiers of Tree split 2500 into thirds: 200 + 833.3 becomes 1033
    // and 200 + 1666.7 becomes 1866.
    Points walk;
  };
  // W = 20000, H = 10000 from (100, 200); adjust 5400 is a quarter.
  const std::vector<Case> cases = {
      {"PubTriangle", {}, {{5100, 200}, {100, 10200}, {20100, 2700}, {5100, 200}, {5100, 200}}},
      {"PubL",
       {{327, 10800}, {328, 0}},
       {{100, 200},
        {100, 10200},
        {20100, 10200},
        {20100, 200},
        {10100, 200},
        {10100, 200},
        {100, 200},
        {100, 200}}},
      {"PubHalfFrame",
       {},
       {{100, 200},
        {100, 10200},
        {5100, 7700},
        {5100, 2700},
        {15100, 2700},
        {20100, 200},
        {100, 200},
        {100, 200}}},
      {"DiagonalStripe",
       {},
       {{5100, 200}, {100, 2700}, {100, 10200}, {20100, 200}, {5100, 200}, {5100, 200}}},
      {"PubCross",
       {{328, 2160}},
       {{100, 1200},
        {5100, 1200},
        {5100, 200},
        {15100, 200},
        {15100, 1200},
        {20100, 1200},
        {20100, 9200},
        {15100, 9200},
        {15100, 10200},
        {5100, 10200},
        {5100, 9200},
        {100, 9200},
        {100, 1200},
        {100, 1200}}},
      {"Tree",
       {},
       {{100, 2700},
        {8671, 2700},
        {8671, 10200},
        {11528, 10200},
        {11528, 2700},
        {20100, 2700},
        {11528, 1866},
        {17242, 1866},
        {11528, 1033},
        {14386, 1033},
        {10100, 200},
        {5813, 1033},
        {8671, 1033},
        {2957, 1866},
        {8671, 1866},
        {100, 2700},
        {100, 2700}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Named n{c.name, true, c.props};
    n.anchor = kBox;
    auto shape = MakeNamed(n);
    auto list = Draw(*shape);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetPaths().size(), 1u);
    EXPECT_TRUE(list->GetPaths()[0]->IsFilled());
    EXPECT_EQ(Walk(*list->GetPaths()[0]), c.walk);
  }
}

TEST_F(NamedShapeTest, RibbonsAndTheirMirrors) {
  // The shape is destroyed when the lambda returns; only the list lives on.
  auto draw = [&](const std::string& name, const Props& props) {
    Named n{name, true, props};
    n.anchor = kBox;
    auto shape = MakeNamed(n);
    return Draw(*shape);
  };
  // Up ribbon with the defaults: dx1 = 5000, d = 2500, e = 7500, xa = 7700,
  // xb = 12500, the notches at y = 8950.
  auto up = draw("UpRibbonSharp", {});
  ASSERT_EQ(up->GetPaths().size(), 5u);
  const Points outline = Walk(*up->GetPaths()[0]);
  ASSERT_EQ(outline.size(), 16u);
  EXPECT_EQ(outline[0], (std::pair<double, double>{100, 7700}));
  // The notch lies half of dx1 inside the right edge, 20100 - 2500 = 17600, and midway between y =
  // 7700 and 10200. Point 13 is its counterpart on the left.
  EXPECT_EQ(outline[6], (std::pair<double, double>{17600, 8950}));
  EXPECT_EQ(outline[10], (std::pair<double, double>{7700, 2700}));
  EXPECT_EQ(outline[13], (std::pair<double, double>{2600, 8950}));
  EXPECT_EQ(outline[15], outline[0]);
  EXPECT_EQ(Walk(*up->GetPaths()[1]),
            (Points{{7700, 10200}, {5100, 2700}, {7700, 2700}, {7700, 10200}, {7700, 10200}}));
  for (size_t i = 1; i < 5; ++i) EXPECT_FALSE(up->GetPaths()[i]->IsFilled());

  // The down ribbon is the up ribbon of 21600 - a2 turned upside down.
  auto mirror = [](Points pts) {
    // Reflects y about the middle of the box: the top edge 200 becomes 10200, and 7700 becomes
    // 2700.
    for (auto& p : pts) p.second = 200 + 10200 - p.second;
    return pts;
  };
  for (auto [down, upValue] : {std::pair<uint32_t, uint32_t>{2700, 18900}, {5400, 16200}}) {
    // For 5400 the property is left out, so this pass also pins the down ribbon's default value.
    auto d = draw("DownRibbonSharp", down == 5400 ? Props{} : Props{{328, down}});
    auto u = draw("UpRibbonSharp", {{328, upValue}});
    ASSERT_EQ(d->GetPaths().size(), u->GetPaths().size());
    for (size_t i = 0; i < d->GetPaths().size(); ++i)
      EXPECT_EQ(Walk(*d->GetPaths()[i]), mirror(Walk(*u->GetPaths()[i]))) << down << " path " << i;
  }
  // The flat ribbons share their outline and differ in the right-hand folds.
  auto r1 = draw("Ribbon1Sharp", {});
  auto r2 = draw("Ribbon2Sharp", {});
  ASSERT_EQ(r1->GetPaths().size(), 5u);
  ASSERT_EQ(r2->GetPaths().size(), 5u);
  EXPECT_EQ(Walk(*r1->GetPaths()[0]), Walk(*r2->GetPaths()[0]));
  EXPECT_EQ(Walk(*r1->GetPaths()[4]), Walk(*r2->GetPaths()[4]));
  EXPECT_NE(Walk(*r1->GetPaths()[2]), Walk(*r2->GetPaths()[2]));
  // g = 5000: the right end's notch at ((2R - dx1) / 2, (B + T + g) / 2).
  EXPECT_EQ(Walk(*r1->GetPaths()[0])[6], (std::pair<double, double>{17600, 7700}));
}

TEST_F(NamedShapeTest, RoundOutlines) {
  auto draw = [&](const std::string& name, const Props& props) {
    Named n{name, true, props};
    n.anchor = kBox;
    auto shape = MakeNamed(n);
    return Draw(*shape);
  };
  // PubPieSlice without angles: the whole ellipse from its rightmost point,
  // then a radius to the centre and back.
  auto pie = draw("PubPieSlice", {});
  const auto& pieSegments = pie->GetPaths()[0]->GetSegments();
  ASSERT_EQ(pieSegments.size(), 10u);  // four quarter turns and two lines
  EXPECT_EQ(P(pieSegments[0]->StartPoint()), (std::pair<double, double>{20100, 5200}));
  EXPECT_EQ(P(pieSegments[8]->StartPoint()), (std::pair<double, double>{20100, 5200}));
  EXPECT_EQ(P(pieSegments[8]->EndPoint()), (std::pair<double, double>{10100, 5200}));
  EXPECT_EQ(P(pieSegments[9]->EndPoint()), (std::pair<double, double>{20100, 5200}));
  // PubChord without angles: the upper half and the chord across.
  auto chord = draw("PubChord", {});
  const auto& chordSegments = chord->GetPaths()[0]->GetSegments();
  // Half a turn is two quarters of two curves each, plus the chord.
  ASSERT_EQ(chordSegments.size(), 5u);
  EXPECT_LT(chordSegments[1]->EndPoint().GetY(), 5200);
  EXPECT_EQ(P(chordSegments[4]->StartPoint()), (std::pair<double, double>{100, 5200}));
  EXPECT_EQ(P(chordSegments[4]->EndPoint()), (std::pair<double, double>{20100, 5200}));
  // A quarter chord: 0 to 90 degrees (y grows downward).
  auto quarter = draw("PubChord", {{327, 0}, {328, 90 << 16}});
  const auto& q = quarter->GetPaths()[0]->GetSegments();
  EXPECT_EQ(P(q.back()->StartPoint()), (std::pair<double, double>{10100, 10200}));
  EXPECT_EQ(P(q.back()->EndPoint()), (std::pair<double, double>{20100, 5200}));
  // The oval callout's tail runs to x(a1) on the bottom edge.
  auto oval = draw("PubOvalCallout", {});
  const auto& o = oval->GetPaths()[0]->GetSegments();
  // Guards size() - 2 below, which would wrap around on a shorter list.
  ASSERT_GE(o.size(), 3u);
  EXPECT_EQ(P(o[o.size() - 2]->StartPoint()), (std::pair<double, double>{3860, 6881}));
  EXPECT_EQ(P(o[o.size() - 2]->EndPoint()), (std::pair<double, double>{5100, 10200}));
  EXPECT_EQ(P(o.back()->EndPoint()), (std::pair<double, double>{8985, 7663}));
  // The cloud: 48 quadratic pieces from (6660, 1410), not truncated.
  auto cloud = draw("Cloud", {});
  const auto& c = cloud->GetPaths()[0]->GetSegments();
  ASSERT_EQ(c.size(), 48u);
  EXPECT_EQ(P(c[0]->StartPoint()), (std::pair<double, double>{6660, 1410}));
  const auto* first = dynamic_cast<const QuadraticBezier*>(c[0].get());
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->ControlPoint().GetX(), 6660 - 376, 1e-9);
  EXPECT_NEAR(first->ControlPoint().GetY(), 1410 - 151, 1e-9);
  // The last piece ends 16 right of and 8 above the starting point (6660, 1410); the outline is
  // not snapped shut.
  EXPECT_NEAR(c.back()->EndPoint().GetX(), 6676, 1e-9);
  EXPECT_NEAR(c.back()->EndPoint().GetY(), 1402, 1e-9);
  for (size_t i = 1; i < c.size(); ++i) EXPECT_EQ(c[i]->StartPoint(), c[i - 1]->EndPoint());
  // The rounded-rectangle callout: four corner arcs and a tail at x(a1).
  auto rrect = draw("PubRRectCallout", {{327, 10800}});
  bool tip = false;
  // Searches every end point, so the test does not depend on where the tail comes among the
  // segments.
  for (const auto& s : rrect->GetPaths()[0]->GetSegments())
    tip = tip || P(s->EndPoint()) == std::pair<double, double>{10100, 10200};
  EXPECT_TRUE(tip);
}

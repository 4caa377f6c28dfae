// Text rectangles of the preset types: the four insets after SetMargins for
// shape type x text flow x rotation x flips. The draw rectangle is 2160 x
// 1080 and the incoming insets are (left 1, top 2, right 3, bottom 4), so a
// rearrangement shows in which inset an incoming value ends up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "converter/reader/HashTable.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/Shape.h"

namespace {

struct Case {
  std::string name;
  uint32_t type;
  bool vertical;
  int32_t rotation;
  uint32_t flips;  // Shape::kFlipHorizontalFlag | Shape::kFlipVerticalFlag
  double l, t, r, b;
  std::vector<std::pair<uint16_t, uint32_t>> props = {};
};

constexpr uint32_t kH = Shape::kFlipHorizontalFlag;
constexpr uint32_t kV = Shape::kFlipVerticalFlag;

struct Result {
  double l, t, r, b;
};

Result Margins(uint32_t type, bool vertical, int32_t rotation, uint32_t flips,
               const std::vector<std::pair<uint16_t, uint32_t>>& props, double width = 2160,
               double height = 1080) {
  Shape shape(1, flips, type);
  auto table = std::make_unique<HashTable>();
  if (vertical) table->AddEntry(std::make_unique<HashTableEntry>(136, 1));
  for (auto [id, value] : props) table->AddEntry(std::make_unique<HashTableEntry>(id, value));
  shape.SetPropertyTable(std::move(table));
  double l = 1, t = 2, r = 3, b = 4;
  SetMargins(shape, r, l, t, b, 100, 100 + height, 50 + width, 50, rotation);
  return {l, t, r, b};
}

TEST(TextRectangles, TableOfTypesFlowsRotationsAndFlips) {
  const double e2 = 1080 - (12450.0 / 21600) * 1080 * (1 - 2900.0 / 6120);
  const std::vector<Case> cases = {
      // Types without a text rectangle keep the insets, whatever else.
      {"rectangle", 1, true, 90, kH, 1, 2, 3, 4},
      {"text box", 202, false, 180, kV, 1, 2, 3, 4},
      {"line", 20, true, 270, kH | kV, 1, 2, 3, 4},
      // Class A: the same everywhere; W > H takes H.
      {"round rectangle", 2, false, 0, 0, 46, 47, 48, 49},
      {"round rectangle vertical turned", 2, true, 90, kH, 46, 47, 48, 49},
      // Class B: the ellipse family, and vertical text as t1.
      {"ellipse", 3, false, 0, 0, 1 + 321.8, 2 + 165, 3 + 321.8, 4 + 165},
      {"ellipse vertical", 3, true, 0, 0, 2 + 330, 3 + 160.9, 4 + 330, 1 + 160.9},
      {"bracket pair vertical uses H", 185, true, 0, 0, 2 + 18.75, 3 + 18.75, 4 + 18.75, 1 + 18.75},
      {"bracket pair horizontal uses W", 185, false, 0, 0, 1 + 37.5, 2 + 37.5, 3 + 37.5, 4 + 37.5},
      // Class C: one flip of either kind mirrors, both cancel.
      {"triangle", 5, false, 0, 0, 541, 542, 543, 274},
      {"triangle flipped h", 5, false, 0, kH, 543, 542, 541, 274},
      {"triangle flipped v", 5, false, 0, kV, 543, 542, 541, 274},
      {"triangle flipped both", 5, false, 0, kH | kV, 541, 542, 543, 274},
      {"triangle at 90", 5, false, 90, 0, 542, 543, 274, 541},
      {"triangle at 45 counts as 0", 5, false, 45, 0, 541, 542, 543, 274},
      // Incoming insets mixed in.
      {"parallelogram", 7, false, 0, 0, 1 - 0.6 + 486, 2 + 243, 3 - 0.3 + 486, 4 + 243},
      {"u-turn arrow", 101, false, 0, 0, 1, 2 + 419, 3 + 1550 - 1, 4},
      // Class E: the hexagon's vertical result.
      {"hexagon", 9, false, 0, 0, 406, 137, 408, 139},
      {"hexagon vertical", 9, true, 180, kH, 2 + 270, 3 + 67.5, 4 + 270, 1 + 67.5},
      // Class F: the arrow, with the one-flip rule at 180 degrees.
      {"arrow", 13, false, 0, 0, 1, 272, 273, 274},
      {"arrow at 180", 13, false, 180, 0, 273, 272, 1, 274},
      {"arrow at 180 flipped", 13, false, 180, kH, 1, 272, 273, 274},
      {"arrow vertical", 13, true, 0, 0, 2 + 540, 3, 4 + 540, 1},
      {"arrow vertical flipped", 13, true, 0, kV, 4 + 540, 3, 2 + 540, 1},
      {"left arrow", 66, false, 0, 0, 1 + 270, 272, 3, 274},
      // Class H: the cube's vertical result takes the other side.
      {"cube vertical", 16, true, 0, 0, 542, 543, 4, 1},
      {"cube vertical flipped", 16, true, 0, kH, 542, 1, 4, 543},
      // Class I: only the vertical flip mirrors.
      {"can flipped h", 22, false, 0, kH, 1, 272, 3, 139},
      {"can flipped v", 22, false, 0, kV, 3, 272, 1, 139},
      // Class N: the fold turns at 180 only with both flips.
      {"folded corner at 180", 65, false, 180, 0, 1, 2, 3, 4 + 77.1375},
      {"folded corner at 180 both flips", 65, false, 180, kH | kV, 1, 4 + 77.1375, 3, 2},
      // Class O: flips have no effect.
      {"down arrow", 67, false, 0, kH, 487, 2, 489, 139},
      {"down arrow vertical 90", 67, true, 90, 0, 489, 139, 487, 2},
      // Class W: the bracket's side amount changes sides.
      {"left bracket", 85, false, 0, 0, 681, 39.5, 3, 41.5},
      {"left bracket flipped", 85, false, 0, kH, 1, 39.5, 683, 41.5},
      {"left bracket at 180", 85, true, 180, 0, 1, 39.5, 683, 41.5},
      // Class Y and Z: vertical results written out.
      {"bent-up arrow vertical", 90, true, 0, 0, 1 + 361, 2 + 139.5, 3, 4 + 617},
      {"bent-up arrow vertical flipped", 90, true, 0, kH, 1 + 361, 4 + 617, 3, 2 + 139.5},
      {"bent arrow vertical", 91, true, 0, 0, 1 + 1296, 2 + e2, 3, 4},
      {"bent arrow vertical at 270", 91, true, 270, 0, 4, 1 + 1296, 2 + e2, 3},
      // Adjust values from the shape's properties.
      {"round rectangle a1", 2, false, 0, 0, 1 + 90, 2 + 90, 3 + 90, 4 + 90, {{327, 5400}}},
  };
  for (const Case& c : cases) {
    Result got = Margins(c.type, c.vertical, c.rotation, c.flips, c.props);
    EXPECT_NEAR(got.l, c.l, 1e-9) << c.name;
    EXPECT_NEAR(got.t, c.t, 1e-9) << c.name;
    EXPECT_NEAR(got.r, c.r, 1e-9) << c.name;
    EXPECT_NEAR(got.b, c.b, 1e-9) << c.name;
  }
}

TEST(TextRectangles, PentagonAddsNothingAtTheBottom) {
  Result got = Margins(56, false, 0, 0, {});
  EXPECT_NEAR(got.l, 1 + 2160 * (4243.0 / 21600) * 1.1, 1e-9);
  EXPECT_NEAR(got.t, 2 + 1080 * (5110.0 / 21600) * 1.1, 1e-9);
  EXPECT_EQ(got.b, 4);
}

TEST(TextRectangles, EmptyBoxKeepsTheInsets) {
  for (auto [w, h] : {std::pair{0.0, 1080.0}, std::pair{2160.0, 0.0}}) {
    for (uint32_t type : {3u, 9u, 13u, 76u, 89u, 184u}) {
      Result got = Margins(type, false, 0, 0, {}, w, h);
      EXPECT_EQ(got.l, 1) << type;
      EXPECT_EQ(got.t, 2) << type;
      EXPECT_EQ(got.r, 3) << type;
      EXPECT_EQ(got.b, 4) << type;
    }
  }
}

TEST(TextRectangles, DegenerateAdjustValuesStayFinite) {
  // Adjust values that put a divisor at 0 (quad arrow, left-up arrow) or a
  // square root below 0 (moon) give finite insets.
  const std::vector<std::pair<uint32_t, std::vector<std::pair<uint16_t, uint32_t>>>> cases = {
      {76, {{327, 10800}}},
      {89, {{327, 21600}}},
      {184, {{327, uint32_t(-64800)}}},
      {91, {{327, 21600}}},
      {95, {{322, 0}, {320, 0}}}};
  for (const auto& [type, props] : cases) {
    for (bool vertical : {false, true}) {
      Result got = Margins(type, vertical, 0, 0, props);
      EXPECT_TRUE(std::isfinite(got.l) && std::isfinite(got.t) && std::isfinite(got.r) &&
                  std::isfinite(got.b))
          << type;
    }
  }
}

}  // namespace

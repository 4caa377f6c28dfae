// Helpers of the preset geometry tests: shapes made from an anchor and
// properties, and the points of the paths a drawer gives.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Shape.h"
#include "platform/base/ByteOrder.h"

namespace preset_test {

using Props = std::vector<std::pair<uint16_t, uint32_t>>;
using XY = std::pair<double, double>;
using Points = std::vector<XY>;

// Anchor (36, 72, 7236, 3672) in master units is the box (100, 200) to
// (20100, 10200) in twips: W = 20000, H = 10000.
constexpr ShapeRect kBox{36, 72, 7236, 3672};
// 7776 master units are 21600 twips: the geometry space one to one.
constexpr ShapeRect kSquare{0, 0, 7776, 7776};

// A shape of the type on the anchor; a property table only when there are
// properties.
inline std::unique_ptr<Shape> MakeShape(int type, const ShapeRect& anchor, const Props& props = {}) {
  auto shape = std::make_unique<Shape>(1, 0, uint32_t(type));
  shape->SetBounds(anchor);
  if (!props.empty()) {
    auto table = std::make_unique<HashTable>();
    for (auto [id, value] : props) table->AddEntry(std::make_unique<HashTableEntry>(id, value));
    shape->SetPropertyTable(std::move(table));
  }
  return shape;
}

// The bytes of an array property: count, count again, element size, then
// the 16-bit words.
inline std::vector<uint8_t> ArrayBytes(const std::vector<uint16_t>& words, uint16_t count,
                                       uint16_t elementSize) {
  std::vector<uint8_t> out;
  for (uint16_t w : {count, count, elementSize}) platform::base::Put16(out, w);
  for (uint16_t w : words) platform::base::Put16(out, w);
  return out;
}

// A complex property holding the bytes, added to the shape's table (made
// when the shape has none).
inline void AddComplex(Shape& shape, uint16_t id, std::vector<uint8_t> bytes) {
  if (!shape.GetPropertyTable()) shape.SetPropertyTable(std::make_unique<HashTable>());
  auto e = std::make_unique<HashTableEntry>(id, uint32_t(bytes.size()));
  e->SetComplex(true);
  e->SetComplexData(std::move(bytes));
  shape.GetPropertyTable()->AddEntry(std::move(e));
}

inline XY P(const Point2D& p) { return {p.GetX(), p.GetY()}; }

// The start points of a path's segments, which for a closed polygon are
// its corners in order.
inline Points Starts(const Path& path) {
  Points out;
  for (const auto& s : path.GetSegments()) out.push_back(P(s->StartPoint()));
  return out;
}

// The start of every segment and the end of the last.
inline Points Walk(const Path& path) {
  Points out = Starts(path);
  if (!path.GetSegments().empty()) out.push_back(P(path.GetSegments().back()->EndPoint()));
  return out;
}

// Every point of every segment, in order.
inline Points AllPoints(const Path& path) {
  Points out;
  for (const auto& s : path.GetSegments()) {
    Point2D p[4];
    const int n = s->GetPoints(p);
    for (int i = 0; i < n; ++i) out.push_back(P(p[i]));
  }
  return out;
}

// The own fill colour of a path, 0 for none.
inline uint32_t FillOf(const Path& path) { return path.GetFill() ? path.GetFill()->Color().GetValue() : 0; }

// Every point of every path is finite.
inline void ExpectAllFinite(const PathList& list) {
  for (const auto& path : list.GetPaths())
    for (const XY& p : AllPoints(*path))
      EXPECT_TRUE(std::isfinite(p.first) && std::isfinite(p.second)) << p.first << ", " << p.second;
}

// A closed figure through the corners: each segment ends where the next
// starts, the last back at the first, every one with the flags.
inline void ExpectClosed(const Path& path, const Points& corners, uint8_t flags) {
  EXPECT_EQ(Starts(path), corners);
  const auto& segs = path.GetSegments();
  ASSERT_EQ(segs.size(), corners.size());
  for (size_t i = 0; i < segs.size(); ++i) {
    EXPECT_EQ(segs[i]->EndPoint(), segs[(i + 1) % segs.size()]->StartPoint()) << "segment " << i;
    EXPECT_EQ(segs[i]->Flags(), flags) << "segment " << i;
  }
}

}  // namespace preset_test

// Every preset shape of the corpus drawn: no exception, every point finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/tests/CorpusDecks.h"
#include "shared/TextConversion.h"

namespace fs = std::filesystem;

namespace {

struct Tally {
  int drawn = 0, freeforms = 0, nulls = 0, shadows = 0;
  std::map<uint32_t, int> bad;      // types with a non-finite point
  std::map<uint32_t, int> undrawn;  // types without a drawer, by count
};

// Every non-finite point of the lists counts against the shape's type.
void CountNonFinite(const PresetResult& list, uint32_t type, Tally& tally) {
  for (size_t k = 0; k < list.Count(); ++k)
    for (const auto& path : list[k].GetPaths())
      for (const auto& seg : path->GetSegments()) {
        Point2D pts[4];
        const int n = seg->GetPoints(pts);
        for (int i = 0; i < n; ++i)
          if (!std::isfinite(pts[i].GetX()) || !std::isfinite(pts[i].GetY())) ++tally.bad[type];
      }
}

void Draw(Shape& s, const Presentation& p, const Slide& slide, Tally& tally) {
  const uint32_t type = s.GetShapeType();
  if (s.IsWordArtType() || type == 201 || type > 0xFFF) return;
  auto list = PresetGeometry().DrawPresetShape(int(type), s, &p, &slide);
  if (!list) {
    ++tally.nulls;
    ++tally.undrawn[type];
    return;
  }
  ++tally.drawn;
  if (type == 0) ++tally.freeforms;
  if (s.IsActionButton() && list.Count() != 3) ++tally.bad[type];
  // Shadows as the shape export adds them: on the first two lists.
  uint32_t shadow = 0, shadowType = 0;
  if (s.GetProperty(Shape::kShadowBooleansProperty, shadow) && (shadow & 0x2)) {
    s.GetProperty(Shape::kShadowTypeProperty, shadowType);
    for (size_t k = 0; k < list.Count() && k < 2; ++k)
      PresetGeometry::DrawShadow(int(shadowType), list[k], s, &p, &slide);
    ++tally.shadows;
  }
  CountNonFinite(list, type, tally);
}

}  // namespace

TEST(PresetCorpus, EveryShapeDrawsFinitePoints) {
  FW_NEED_CORPUS();
  Tally tally;
  fw_test::ForEachCorpusDeck("presetcorpus", [&](Presentation& p) {
    for (List* slides : {&p.slides, &p.mainMasters})
      for (Slide* slide : slides->Items<Slide>())
        fw_test::ForEachLeafShape(slide->GetShapes(), [&](Shape& s) { Draw(s, p, *slide, tally); });
  });
  EXPECT_TRUE(tally.bad.empty());
  // The corpus holds thousands of drawable preset shapes and some freeforms.
  EXPECT_GT(tally.drawn, 1000);
  EXPECT_GT(tally.freeforms, 0);
  // Callouts, ribbons, wave, flowchart symbols, brackets, heart, smiley,
  // sun, moon, block arc, scrolls, double wave and cloud all draw.
  for (const uint32_t type : {17, 61, 62, 53, 54,  107, 108, 64, 114, 115, 118, 121, 125, 126, 177,
                              85, 86, 87, 88, 185, 186, 74,  95, 96,  183, 184, 97,  98,  188, 106})
    EXPECT_EQ(tally.undrawn.count(type), 0u) << "type " << type;
  std::printf("drawn %d, freeforms %d, shadows %d, no drawer yet %d\n", tally.drawn, tally.freeforms,
              tally.shadows, tally.nulls);
  for (const auto& [type, count] : tally.undrawn)
    std::printf("  type %u: %d without a drawer\n", type, count);
}

// Decks known to hold rounded rectangles, cans, irregular seals, curved
// arrows and named shapes: each of them draws, with finite points.
TEST(PresetCorpus, SecondDispatcherShapesOfKnownDecksDraw) {
  FW_NEED_CORPUS();
  const fs::path dir = fw_test::CorpusFolder();
  struct Deck {
    const char* file;
    std::map<uint32_t, int> atLeast;  // type: shapes of it the deck holds
  };
  const std::vector<Deck> decks = {
      {"53446.ppt", {{2, 50}, {22, 5}}},
      {"bug60345_Jankovic_final_Retreat_2002.ppt", {{2, 6}, {72, 5}, {103, 2}}},
      {"bug53192.ppt", {{132, 2}}},
      {"44770.ppt", {{100, 3}}},
  };
  for (const Deck& deck : decks) {
    SCOPED_TRACE(deck.file);
    Presentation p;
    ASSERT_TRUE(p.Import(Utf8ToWide((dir / deck.file).string()),
                         Utf8ToWide((fs::path(FW_TEST_BINARY_DIR) / "presetcorpus").string())));
    std::map<uint32_t, int> drawn;
    for (List* slides : {&p.slides, &p.mainMasters})
      for (Slide* slide : slides->Items<Slide>()) {
        fw_test::ForEachLeafShape(slide->GetShapes(), [&](Shape& s) {
          if (!deck.atLeast.count(s.GetShapeType())) return;
          auto list = PresetGeometry().DrawPresetShape(int(s.GetShapeType()), s, &p, slide);
          ASSERT_NE(list, nullptr) << "type " << s.GetShapeType();
          ASSERT_FALSE(list->GetPaths().empty());
          Tally tally;
          CountNonFinite(list, s.GetShapeType(), tally);
          ASSERT_TRUE(tally.bad.empty()) << "type " << s.GetShapeType();
          ++drawn[s.GetShapeType()];
        });
      }
    for (auto [type, count] : deck.atLeast) EXPECT_GE(drawn[type], count) << "type " << type;
  }
}

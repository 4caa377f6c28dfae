// The fill, line and shadow of every shape of the corpus: no error, styles
// that a movie can hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/tests/CorpusDecks.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/shapes/ShapeStyles.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfStyles.h"

namespace {

// Sends the leaf shapes of each deck's slides, main masters and title masters through the fill,
// line and shadow builders and sums the results in one Tally shared by all decks. Style handles
// one shape and turns a standard exception into a test failure, so the walk goes on to the next
// shape. The totals are checked last, so a walk that reaches no shapes fails too.
struct Tally {
  std::map<uint32_t, int> fillTypes;
  int lines = 0, shadows = 0, failures = 0;
};

void Style(Shape* s, Presentation& p, Slide& slide, Tally& tally) {
  SwfDefineShape3 character(SwfRect(0, 0, 100, 100));
  // No movie is passed, so bitmap tags such as a pattern's tile land in this list.
  List definitions;
  try {
    if (CreateFillStyle(*s, &character, &p, &slide, &definitions, nullptr)) {
      // Counts the shape's own type; a background shape following its master may be drawn with the
      // master's type instead.
      uint32_t type = 0;
      s->GetProperty(Shape::kFillTypeProperty, type);
      ++tally.fillTypes[type];
      for (const auto& fill : character.FillStyles()->Records())
        if (const auto* g = dynamic_cast<const SwfGradientFill*>(fill.get())) {
          EXPECT_GE(g->Records().Count(), 1u) << s->GetShapeId();
          // A DefineShape3 gradient holds at most 8 stops.
          EXPECT_LE(g->Records().Count(), 8u) << s->GetShapeId();
        }
    }
    if (CreateLineStyle(*s, &character, &p, &slide, nullptr)) ++tally.lines;
    for (const auto& place : CreateShadowPlacements(*s, 1, &p, &slide, SwfMatrix())) {
      ++tally.shadows;
      // The multiplier is 8.8 fixed point: 256 is full alpha, 128 half.
      EXPECT_LE(place->Cxform()->mult[3], 256);
    }
  } catch (const std::exception& e) {
    ++tally.failures;
    ADD_FAILURE() << "shape " << s->GetShapeId() << ": " << e.what();
  }
}

}  // namespace

TEST(ShapeStylesCorpus, EveryShapeGetsItsStyles) {
  FW_NEED_CORPUS();
  Tally tally;
  fw_test::ForEachCorpusDeck("stylescorpus", [&](Presentation& p) {
    for (auto* list : {&p.slides, &p.mainMasters, &p.titleMasters})
      for (Slide* s : list->Items<Slide>())
        fw_test::ForEachLeafShape(s->GetShapes(), [&](Shape& shape) { Style(&shape, p, *s, tally); });
  });
  EXPECT_EQ(tally.failures, 0);
  // The corpus holds solid fills, gradients and lines by the thousand.
  EXPECT_GT(tally.fillTypes[0], 1000);
  // Indexing inserts a missing type with count 0, so types 0 and 7 are printed below even when
  // absent.
  EXPECT_GT(tally.fillTypes[7], 0);
  EXPECT_GT(tally.lines, 1000);
  std::printf("lines %d, shadows %d, fills by type:", tally.lines, tally.shadows);
  for (const auto& [type, n] : tally.fillTypes) std::printf(" %u:%d", type, n);
  std::printf("\n");
}

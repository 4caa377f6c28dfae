// The fill, line and shadow of every shape of the corpus: no error, styles
// that a movie can hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "converter/base/WException.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeStyles.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfStyles.h"
#include "shared/TextConversion.h"

namespace fs = std::filesystem;

namespace {

struct Tally {
  std::map<uint32_t, int> fillTypes;
  int lines = 0, shadows = 0, failures = 0;
};

void StyleAll(List& shapes, Presentation& p, Slide& slide, Tally& tally, int depth) {
  for (Shape* s : shapes.Items<Shape>()) {
    if (s->GetChildren()) {
      if (depth < 32) StyleAll(*s->GetChildren(), p, slide, tally, depth + 1);
      continue;
    }
    SwfDefineShape3 character(SwfRect(0, 0, 100, 100));
    List definitions;
    try {
      if (s->CreateFillStyle(&character, &p, &slide, &definitions, nullptr)) {
        uint32_t type = 0;
        s->GetProperty(Shape::kFillTypeProperty, type);
        ++tally.fillTypes[type];
        for (const auto& fill : character.FillStyles()->Records())
          if (const auto* g = dynamic_cast<const SwfGradientFill*>(fill.get())) {
            EXPECT_GE(g->Records().Count(), 1u) << s->GetShapeId();
            EXPECT_LE(g->Records().Count(), 8u) << s->GetShapeId();
          }
      }
      if (s->CreateLineStyle(&character, &p, &slide, nullptr)) ++tally.lines;
      for (const auto& place : s->CreateShadowPlacements(1, &p, &slide, SwfMatrix())) {
        ++tally.shadows;
        EXPECT_LE(place->Cxform()->mult[3], 256);
      }
    } catch (const std::exception& e) {
      ++tally.failures;
      ADD_FAILURE() << "shape " << s->GetShapeId() << ": " << e.what();
    }
  }
}

}  // namespace

TEST(ShapeStylesCorpus, EveryShapeGetsItsStyles) {
  const fs::path dir = fs::path(FW_CORPUS_DIR) / "ppt";
  if (!fs::is_directory(dir)) {
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
      FAIL() << "no corpus at " << dir << " under CI";
    GTEST_SKIP() << "no corpus at " << dir;
  }
  Tally tally;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".ppt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    Presentation p;
    try {
      if (!p.Import(Utf8ToWide(entry.path().string()),
                    Utf8ToWide((fs::path(FW_TEST_BINARY_DIR) / "stylescorpus").string())))
        continue;
    } catch (const WException&) {
      continue;  // the reader's own corpus test says why
    }
    for (auto* list : {&p.slides, &p.mainMasters, &p.titleMasters})
      for (Slide* s : list->Items<Slide>()) StyleAll(s->GetShapes(), p, *s, tally, 0);
  }
  EXPECT_EQ(tally.failures, 0);
  // The corpus holds solid fills, gradients and lines by the thousand.
  EXPECT_GT(tally.fillTypes[0], 1000);
  EXPECT_GT(tally.fillTypes[7], 0);
  EXPECT_GT(tally.lines, 1000);
  std::printf("lines %d, shadows %d, fills by type:", tally.lines, tally.shadows);
  for (const auto& [type, n] : tally.fillTypes) std::printf(" %u:%d", type, n);
  std::printf("\n");
}

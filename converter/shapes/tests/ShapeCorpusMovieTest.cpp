// The ellipses, block arrows and lines of a real deck's slide drawn by the
// shape export into a slide-sized movie, with the points where their
// colours must show: each solid-filled shape's centre in its fill colour,
// each line's middle in its line colour, where no later shape covers it.
// scripts/checks.d/shapes.sh runs this with FW_SHAPES_CORPUS_OUT set to a
// folder, plays the movie and checks the points listed beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/tests/CorpusSupport.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfRecords.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

bool Chosen(uint32_t type) { return type == 3 || type == 13 || type == 20; }

bool HoldsChosen(Shape* s) {
  if (!s->IsGroup()) return Chosen(s->GetShapeType());
  for (Shape* child : s->GetChildren()->Items<Shape>())
    if (HoldsChosen(child)) return true;
  return false;
}

// Every shape drawn, in drawing order, groups opened.
void Leaves(Shape* s, std::vector<Shape*>& out) {
  if (!s->IsGroup()) {
    out.push_back(s);
    return;
  }
  for (Shape* child : s->GetChildren()->Items<Shape>()) Leaves(child, out);
}

bool Inside(const ShapeRect& r, int32_t x, int32_t y) {
  return x >= std::min(r.left, r.right) && x <= std::max(r.left, r.right) && y >= std::min(r.top, r.bottom) &&
         y <= std::max(r.top, r.bottom);
}

}  // namespace

TEST(ShapeCorpusMovie, EllipsesArrowsAndLinesOfARealSlide) {
  FW_REQUIRE_CORPUS();
  const char* target = std::getenv("FW_SHAPES_CORPUS_OUT");
  const std::string folder = target && *target ? target : fw_test::ScratchFolder().string();
  ConversionLog log(fw_test::ScratchPath("log.txt"), 1, 0, 9, 9);
  Presentation p;
  p.SetLog(&log);
  ASSERT_TRUE(p.Import(Utf8ToWide((fw_test::CorpusFolder() / "53446.ppt").string()),
                       Utf8ToWide(fw_test::ScratchFolder().string())));
  ResetCharacterIDState();
  // The fifth slide holds ellipses, right arrows and lines.
  Slide* slide = nullptr;
  int position = 0;
  for (Slide* s : p.slides.Items<Slide>())
    if (++position == 5) slide = s;
  ASSERT_NE(slide, nullptr);

  // The chosen shapes and the groups that hold some are drawn; a group's
  // children have their slide boxes once it is drawn.
  // Each takes the next depths, as the slide's own movie gives them.
  List elements;
  std::vector<Shape*> drawn;
  uint16_t depth = 2;
  for (Shape* s : slide->GetShapes().Items<Shape>()) {
    if (!HoldsChosen(s)) continue;
    s->SetDepth(depth);
    s->SetNestingDepth(1);
    s->Export2SWF(&p, slide, &elements);
    depth = uint16_t(s->GetDepth() + 2);
    Leaves(s, drawn);
  }
  int types[3] = {0, 0, 0};
  std::ofstream points(folder + "/points.txt");
  int listed = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    Shape* s = drawn[i];
    const uint32_t type = s->GetShapeType();
    if (!Chosen(type)) continue;
    ++types[type == 3 ? 0 : type == 13 ? 1 : 2];
    const ShapeRect& a = s->GetBounds();
    const int32_t cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
    bool covered = false;
    for (size_t j = i + 1; j < drawn.size(); ++j) covered |= Inside(drawn[j]->GetBounds(), cx, cy);
    if (covered) continue;
    uint32_t color = 0, fillType = 0, opacity = 0x10000, lineWidth = 9525;
    int tolerance = 24;
    if (type == 20) {
      s->GetProperty(448, color);
      s->GetProperty(459, lineWidth);
      if (lineWidth < 25400) continue;  // thinner than two pixels: blended with the stage
      tolerance = 64;
    } else {
      if (!s->HasFill(nullptr)) continue;
      s->GetProperty(Shape::kFillTypeProperty, fillType);
      s->GetProperty(Shape::kFillOpacityProperty, opacity);
      if (fillType != 0 || opacity != 0x10000) continue;
      color = 0xFEFFFFFF;
      s->GetProperty(385, color);
    }
    const SwfColor c = s->ResolveColor(color, &p, slide);
    const int px = int(cx * 25.0 / 9.0 / 20.0), py = int(cy * 25.0 / 9.0 / 20.0);
    char line[64];
    std::snprintf(line, sizeof line, "%d,%d,%02x%02x%02x,%d\n", px, py, c.red, c.green, c.blue, tolerance);
    points << line;
    ++listed;
  }
  EXPECT_EQ(types[0], 2);
  EXPECT_EQ(types[1], 4);
  EXPECT_EQ(types[2], 3);
  EXPECT_GE(listed, 3);

  SwfMovie movie;
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(255, 255, 255)));
  for (SwfObjectItem* item : elements.Items<SwfObjectItem>()) movie.AddTag(item->ReleaseTag());
  movie.AddTag(std::make_unique<SwfShowFrame>());
  const int width = ToTwips(p.slideWidth), height = ToTwips(p.slideHeight);
  ASSERT_TRUE(movie.Save(folder + "/slide.swf", width, height, 25, 6)) << movie.SaveError();
  std::ofstream(folder + "/size.txt") << width / 20 << "x" << height / 20 << "\n";
  ResetCharacterIDState();
}

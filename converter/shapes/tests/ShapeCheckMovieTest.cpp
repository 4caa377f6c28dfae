// A slide-sized movie of shapes drawn by the shape export: solid, gradient
// and rotated fills, a dashed line, a flipped triangle, a group, a shape
// with a hyperlink, two action buttons and a scheme-coloured arrow. scripts/checks.d/shapes.sh runs
// this with FW_SHAPES_CHECK_OUT set, plays the movie and checks its colours
// at chosen points: keep the two in step. Without the variable the movie is
// written to the test's scratch folder and its structure checked here.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "converter/base/ConversionLog.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

// Pixels of the 720 x 540 stage to master units (7.2 a pixel).
int32_t U(int px) { return px * 36 / 5; }

// A filled shape without a line over the box in master units.
std::unique_ptr<Shape> MakeIn(const ShapeRect& box, uint32_t id, uint32_t type, uint32_t fill,
                              uint32_t flags = 0) {
  auto s = std::make_unique<Shape>(id, Shape::kHasAnchorFlag | flags, type);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetBounds(box);
  s->SetProperty(385, fill);
  s->SetProperty(447, 0x100010);  // filled
  s->SetProperty(511, 0x80000);   // no line unless asked
  return s;
}

// The same over a box in stage pixels.
std::unique_ptr<Shape> Make(uint32_t id, uint32_t type, int x0, int y0, int x1, int y1, uint32_t fill,
                            uint32_t flags = 0) {
  return MakeIn({U(x0), U(y0), U(x1), U(y1)}, id, type, fill, flags);
}

}  // namespace

TEST(ShapeCheckMovie, SlideOfDrawnShapes) {
  ConversionLog log(fw_test::ScratchPath("log.txt"), 1, 0, 9, 9);
  Presentation p;
  p.SetLog(&log);
  p.SetExportFolder(Utf8ToWide(fw_test::ScratchFolder().string()));
  SlidePersistRef ref;
  ref.slideId = 256;
  auto owned = std::make_unique<NormalSlide>(ref, 0, nullptr);
  NormalSlide* slide = owned.get();
  p.slides.Add(std::move(owned));
  p.slides.Add(std::make_unique<NormalSlide>(SlidePersistRef{0, 0, 0, 257}, 1, nullptr));

  std::vector<std::unique_ptr<Shape>> shapes;
  shapes.push_back(Make(1, 1, 20, 20, 120, 100, 0x000000FF));   // red rectangle
  shapes.push_back(Make(2, 3, 150, 20, 270, 100, 0x00FF0000));  // blue ellipse
  auto gradient = Make(3, 1, 300, 20, 400, 100, 0x000000FF);    // red to blue
  gradient->SetProperty(384, 7);
  gradient->SetProperty(387, 0x00FF0000);
  gradient->SetProperty(396, 100);
  shapes.push_back(std::move(gradient));
  auto line = Make(4, 20, 430, 40, 700, 40, 0);  // black long dashes, 8 pixels wide
  line->SetProperty(511, 0x80008);
  line->SetProperty(459, 101600);
  line->SetProperty(462, 7);
  shapes.push_back(std::move(line));
  auto turned = Make(5, 1, 40, 150, 140, 250, 0x0000FF00);  // green, a quarter of a quarter turn
  turned->SetProperty(4, 45 * 65536);
  shapes.push_back(std::move(turned));
  // A yellow right triangle, flipped: its right angle at the bottom right.
  shapes.push_back(Make(6, 6, 200, 150, 300, 250, 0x0000FFFF, Shape::kFlipHorizontalFlag));
  auto linked = Make(8, 1, 500, 150, 600, 250, 0x000080FF);  // orange, jumps to the next slide
  linked->SetAction(std::make_unique<InteractiveInfo>(0, 0, 0x00010003, 0));
  shapes.push_back(std::move(linked));
  auto button = Make(9, 189, 40, 300, 200, 400, 0x00FF0000);  // blue blank button
  button->SetAction(std::make_unique<InteractiveInfo>(0, 0, 0x00030003, 0));
  shapes.push_back(std::move(button));
  auto unfilled = Make(10, 189, 250, 300, 410, 400, 0x00FF0000);
  unfilled->SetProperty(447, 0x100000);  // not filled: only outlines show
  unfilled->SetProperty(511, 0x80008);
  unfilled->SetProperty(459, 38100);  // 3 points
  unfilled->SetAction(std::make_unique<InteractiveInfo>(0, 0, 0x00030003, 0));
  shapes.push_back(std::move(unfilled));
  // A 6-point line in the slide's scheme colour 6 (green) with a triangle
  // head at its right end: the head takes the line's colour.
  slide->GetColorSchemes().Add(std::make_unique<ColorScheme>(
      std::array<uint32_t, 8>{0xFEFFFFFF, 0xFE000000, 0, 0, 0, 0, 0xFE00C000, 0}));
  auto arrow = Make(11, 20, 430, 500, 700, 500, 0);
  arrow->SetProperty(511, 0x80008);
  arrow->SetProperty(448, 0x08000006);
  arrow->SetProperty(459, 76200);
  arrow->SetProperty(465, 1);
  shapes.push_back(std::move(arrow));

  // A group whose child fills the top left quarter of its box.
  auto group = std::make_unique<GroupShape>(7, Shape::kGroupFlag, 0);
  group->SetGroupCoordinates(0, 0, 1000, 1000);
  group->SetAnchor(U(350), U(150), U(450), U(250));
  group->GetChildren()->Add(MakeIn({0, 0, 500, 500}, 71, 1, 0x00FF00FF));

  List elements;
  uint16_t depth = 2;
  for (auto& s : shapes) {
    s->SetDepth(depth);
    Export2SWF(*s, &p, slide, &elements);
    depth = uint16_t(s->GetDepth() + 2);
  }
  group->SetDepth(depth);
  Export2SWF(*group, &p, slide, &elements);

  SwfMovie movie;
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(255, 255, 255)));
  int placements = 0;
  for (SwfObjectItem* item : elements.Items<SwfObjectItem>()) {
    auto tag = item->ReleaseTag();
    placements += dynamic_cast<SwfPlaceObject2*>(tag.get()) != nullptr;
    movie.AddTag(std::move(tag));
  }
  movie.AddTag(std::make_unique<SwfShowFrame>());
  // Every shape and the group is placed once; the linked shape's button and
  // both action buttons add one each.
  EXPECT_EQ(placements, 11 + 1);
  EXPECT_TRUE(log.GetWarnings().empty());
  const char* target = std::getenv("FW_SHAPES_CHECK_OUT");
  const std::string path = target && *target ? target : fw_test::ScratchPath("shapes.swf");
  ASSERT_TRUE(movie.Save(path, 720 * 20, 540 * 20, 25, 6)) << movie.SaveError();
  ResetCharacterIDState();
}

// Preset shapes of real decks' slides drawn by the shape export into
// slide-sized movies, with the points where their colours must show: the
// centre of each solid-filled shape whose centre is its main face, in its
// fill colour, and the middle of each wide line in its line colour, where
// no later shape covers them. scripts/checks.d/shapes.sh runs this with
// FW_SHAPES_CORPUS_OUT set to a folder, plays each movie and checks the
// points listed beside it (one folder per slide).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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

struct SlideCase {
  const char* name;  // folder of the movie
  const char* deck;
  int slide;                             // 1-based
  std::set<uint32_t> drawn;              // types drawn (with the groups holding them)
  std::set<uint32_t> pointed;            // of those, the types whose centre is checked
  std::map<uint32_t, int> counts;        // types and how many the slide draws
  int textType = 2;                      // 1 static, 2 dynamic
  std::vector<std::string> points = {};  // further points "x,y,rrggbb,tolerance"
};

bool HoldsDrawn(Shape* s, const SlideCase& c) {
  if (!s->IsGroup()) return c.drawn.count(s->GetShapeType()) != 0;
  for (Shape* child : s->GetChildren()->Items<Shape>())
    if (HoldsDrawn(child, c)) return true;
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

// The colour halfway along a linear gradient between the fill and back
// colours, by the fill focus: a blend for two stops, the middle stop for
// three. False where the rule is not this simple (shade colours, faded back
// colours).
bool GradientCentre(const Shape& s, const Presentation& p, const Slide& slide, SwfColor& out) {
  uint32_t fore = 0xFEFFFFFF, back = 0xFEFFFFFF, focus = 0, angle = 0, shades = 0, backOpacity = 0x10000;
  s.GetProperty(385, fore);
  s.GetProperty(387, back);
  s.GetProperty(396, focus);
  s.GetProperty(395, angle);
  if (s.GetProperty(407, shades) && shades) return false;
  if (s.GetProperty(388, backOpacity) && backOpacity != 0x10000) return false;
  const SwfColor f = s.ResolveColor(fore, &p, &slide);
  SwfColor b = s.ResolveColor(back, &p, &slide);
  if ((back >> 24) == 0x10) {
    // Derived from the fill colour: darkened or lightened by an amount.
    const int d = int((back >> 16) & 0xFF);
    const bool darken = back & 0x100;
    auto derive = [&](int x) {
      return uint8_t(darken ? d * x / 255 : int(255 - d * (255 - x) / 255.0 + 0.5));
    };
    b = SwfColor(derive(f.red), derive(f.green), derive(f.blue));
  }
  int mode = int32_t(focus) == 0 ? 2 : int32_t(focus) == -50 ? 3 : int32_t(focus) == 50 ? 4 : 1;
  if (angle == 0 && (mode == 3 || mode == 4)) mode = 7 - mode;
  if (mode == 3) {
    out = b;
  } else if (mode == 4) {
    out = f;
  } else {
    out = SwfColor(uint8_t((f.red + b.red) / 2), uint8_t((f.green + b.green) / 2),
                   uint8_t((f.blue + b.blue) / 2));
  }
  return true;
}

// Draws the slide's chosen shapes into <folder>/<name>/slide.swf with its
// points.txt and size.txt.
void DrawSlide(const SlideCase& c, const std::string& folder) {
  SCOPED_TRACE(c.name);
  const std::string out = folder + "/" + c.name;
  std::filesystem::create_directories(out);
  ConversionLog log(fw_test::ScratchPath(std::string(c.name) + ".log"), 1, 0, 9, 9);
  Presentation p;
  p.SetLog(&log);
  p.textType = c.textType;
  ASSERT_TRUE(p.Import(Utf8ToWide((fw_test::CorpusFolder() / c.deck).string()),
                       Utf8ToWide(fw_test::ScratchFolder().string())));
  ResetCharacterIDState();
  Slide* slide = nullptr;
  int position = 0;
  for (Slide* s : p.slides.Items<Slide>())
    if (++position == c.slide) slide = s;
  ASSERT_NE(slide, nullptr);

  // The chosen shapes and the groups that hold some are drawn, each at the
  // next depths as the slide's own movie gives them; a group's children
  // have their slide boxes once it is drawn.
  List elements;
  std::vector<Shape*> drawn;
  uint16_t depth = 2;
  for (Shape* s : slide->GetShapes().Items<Shape>()) {
    if (!HoldsDrawn(s, c)) continue;
    // The shapes' texts would import the shared font movie, which only a
    // whole conversion writes: the outlines are drawn without them.
    std::vector<Shape*> leaves;
    Leaves(s, leaves);
    for (Shape* leaf : leaves)
      if (!leaf->IsWordArtType()) leaf->SetTextBox(nullptr);
    s->SetDepth(depth);
    s->SetNestingDepth(1);
    s->Export2SWF(&p, slide, &elements);
    depth = uint16_t(s->GetDepth() + 2);
    Leaves(s, drawn);
  }
  std::map<uint32_t, int> counts;
  std::ofstream points(out + "/points.txt");
  int listed = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    Shape* s = drawn[i];
    const uint32_t type = s->GetShapeType();
    if (!c.drawn.count(type)) continue;
    ++counts[type];
    if (!c.pointed.count(type)) continue;
    const ShapeRect& a = s->GetBounds();
    const int32_t cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
    bool covered = false;
    for (size_t j = i + 1; j < drawn.size(); ++j) covered |= Inside(drawn[j]->GetBounds(), cx, cy);
    if (covered) continue;
    uint32_t color = 0, fillType = 0, opacity = 0x10000, lineWidth = 9525;
    int tolerance = 24;
    SwfColor expected;
    if (type == 20) {
      s->GetProperty(448, color);
      s->GetProperty(459, lineWidth);
      if (lineWidth < 25400) continue;  // thinner than two pixels: blended with the stage
      tolerance = 64;
    } else {
      if (!s->HasFill(nullptr)) continue;
      s->GetProperty(Shape::kFillTypeProperty, fillType);
      s->GetProperty(Shape::kFillOpacityProperty, opacity);
      if ((fillType != 0 && fillType != 7) || opacity != 0x10000) continue;
      color = 0xFEFFFFFF;
      s->GetProperty(385, color);
      if (fillType == 7 && !GradientCentre(*s, p, *slide, expected)) continue;
      tolerance = fillType == 7 ? 40 : 24;
    }
    const SwfColor sc = fillType == 7 ? expected : s->ResolveColor(color, &p, slide);
    const int px = int(cx * 25.0 / 9.0 / 20.0), py = int(cy * 25.0 / 9.0 / 20.0);
    char line[64];
    std::snprintf(line, sizeof line, "%d,%d,%02x%02x%02x,%d\n", px, py, sc.red, sc.green, sc.blue, tolerance);
    points << line;
    ++listed;
  }
  for (const std::string& point : c.points) points << point << "\n";
  listed += int(c.points.size());
  EXPECT_EQ(counts, c.counts);
  EXPECT_GE(listed, 1);

  SwfMovie movie;
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(255, 255, 255)));
  for (SwfObjectItem* item : elements.Items<SwfObjectItem>()) movie.AddTag(item->ReleaseTag());
  movie.AddTag(std::make_unique<SwfShowFrame>());
  const int width = ToTwips(p.slideWidth), height = ToTwips(p.slideHeight);
  ASSERT_TRUE(movie.Save(out + "/slide.swf", width, height, 25, 6)) << movie.SaveError();
  std::ofstream(out + "/size.txt") << width / 20 << "x" << height / 20 << "\n";
  ResetCharacterIDState();
}

}  // namespace

TEST(ShapeCorpusMovie, PresetShapesOfRealSlides) {
  FW_REQUIRE_CORPUS();
  const char* target = std::getenv("FW_SHAPES_CORPUS_OUT");
  const std::string folder = target && *target ? target : fw_test::ScratchFolder().string();
  const char* kDeck = "53446.ppt";
  const char* kRetreat = "bug60345_Jankovic_final_Retreat_2002.ppt";
  const SlideCase cases[] = {
      // Ellipses, right arrows and lines.
      {"ellipses-arrows-lines", kDeck, 5, {3, 13, 20}, {3, 13, 20}, {{3, 2}, {13, 4}, {20, 3}}},
      // A moon and bevels.
      {"moon-bevels", kDeck, 6, {84, 184}, {84}, {{84, 2}, {184, 1}}},
      // Rounded rectangles and bevels.
      {"rounded-bevels", kDeck, 9, {2, 84}, {2, 84}, {{2, 1}, {84, 4}}},
      // Cans.
      {"cans", kDeck, 14, {22}, {22}, {{22, 5}}},
      // Irregular seals, curved arrows and moons.
      {"seals-arrows-moons", kRetreat, 6, {72, 103, 184}, {72}, {{72, 2}, {103, 2}, {184, 4}}},
      // WordArt drawn as static text, in the fill colours of its shapes:
      // a stem of the second "STAg" and a stroke of the lower "SEA".
      {"wordart", kRetreat, 15, {136}, {}, {{136, 4}}, 1, {"538,495,187534,24", "576,523,ef1f1d,60"}},
  };
  for (const SlideCase& c : cases) DrawSlide(c, folder);
}

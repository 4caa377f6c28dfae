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
#include "converter/shapes/ShapeExport.h"
#include "platform/testing/TestSupport.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfRecords.h"
#include "converter/swf/SwfTag.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "converter/text/SharedFonts.h"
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
  int texts = 0;                         // static texts (DefineText2) the slide places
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

// The box of a static text on the stage, in twips.
struct TwipBox {
  double x0, y0, x1, y1;
};

// An SWF matrix as doubles: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Affine Then(const swfread::Matrix& m) const {  // this after m
    const double ma = m.sx / 65536.0, mb = m.r0 / 65536.0, mc = m.r1 / 65536.0, md = m.sy / 65536.0;
    return {a * ma + c * mb, b * ma + d * mb,          a * mc + c * md,
            b * mc + d * md, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
  }
};

// Walks placements into sprites, collecting the stage box of every static
// text they place (DefineText2 bounds through the chain of matrices).
void CollectTexts(const std::vector<std::pair<int, swfread::Bytes>>& tags, const Affine& at,
                  std::map<int, std::pair<int, swfread::Bytes>>& defined, std::vector<TwipBox>& out,
                  int nesting) {
  for (const auto& [code, body] : tags) {
    if (code == int(SwfTagCode::DefineText2) || code == int(SwfTagCode::DefineSprite)) {
      defined[body.at(0) | body.at(1) << 8] = {code, body};
      continue;
    }
    if (code != int(SwfTagCode::PlaceObject2)) continue;
    const swfread::Place place = swfread::ReadPlace(body);
    auto it = defined.find(place.id);
    if (!place.id || it == defined.end()) continue;
    const Affine m = at.Then(place.matrix);
    if (it->second.first == int(SwfTagCode::DefineSprite)) {
      if (nesting < 16) CollectTexts(swfread::SpriteTags(it->second.second), m, defined, out, nesting + 1);
      continue;
    }
    swfread::BitReader r(it->second.second, 2);
    const int n = int(r.UB(5));
    const double x0 = r.SB(n), x1 = r.SB(n), y0 = r.SB(n), y1 = r.SB(n);
    TwipBox box{1e18, 1e18, -1e18, -1e18};
    for (double x : {x0, x1})
      for (double y : {y0, y1}) {
        const double sx = m.a * x + m.c * y + m.tx, sy = m.b * x + m.d * y + m.ty;
        box = {std::min(box.x0, sx), std::min(box.y0, sy), std::max(box.x1, sx), std::max(box.y1, sy)};
      }
    out.push_back(box);
  }
}

std::vector<TwipBox> TextBoxes(List& elements) {
  std::vector<std::pair<int, swfread::Bytes>> tags;
  for (SwfObjectItem* item : elements.Items<SwfObjectItem>())
    if (item->GetTag())
      for (auto& tag : swfread::SplitTags(swfread::TagBytes(*item->GetTag()))) tags.push_back(std::move(tag));
  std::map<int, std::pair<int, swfread::Bytes>> defined;
  std::vector<TwipBox> out;
  CollectTexts(tags, Affine{}, defined, out, 0);
  return out;
}

// The probe point of a face: its centre, or where a text covers that, the
// nearest of a few points along the middle lines of the shape's box (no
// further than 3/16 of the height or 5/16 of the width, so that arrows'
// shafts and bevels' faces still hold them) that no text comes within two
// pixels of and that `free` accepts. The point is given in stage pixels.
template <class Free>
bool PointOffTexts(const ShapeRect& a, const std::vector<TwipBox>& texts, Free free, int32_t& px,
                   int32_t& py) {
  const int32_t cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
  const int32_t w = std::abs(a.right - a.left), h = std::abs(a.bottom - a.top);
  std::vector<std::pair<int32_t, int32_t>> candidates = {{cx, cy}};
  for (int k = 1; k <= 3; ++k)
    candidates.insert(candidates.end(), {{cx, cy + k * h / 16}, {cx, cy - k * h / 16}});
  for (int k = 1; k <= 5; ++k)
    candidates.insert(candidates.end(), {{cx + k * w / 16, cy}, {cx - k * w / 16, cy}});
  for (const auto& [x, y] : candidates) {
    const double tx = x * 25.0 / 9.0, ty = y * 25.0 / 9.0, margin = 40;
    bool onText = false;
    for (const TwipBox& b : texts)
      onText |= tx >= b.x0 - margin && tx <= b.x1 + margin && ty >= b.y0 - margin && ty <= b.y1 + margin;
    if (onText || !free(x, y)) continue;
    px = int(tx / 20.0), py = int(ty / 20.0);
    return true;
  }
  return false;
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
  const SwfColor f = ResolveColor(s, fore, &p, &slide);
  SwfColor b = ResolveColor(s, back, &p, &slide);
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
  // The shapes' texts import the shared font movie: it is written into the
  // slide's folder, which the check plays the movie from.
  p.SetExportFolder(Utf8ToWide(out));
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
    s->SetDepth(depth);
    s->SetNestingDepth(1);
    Export2SWF(*s, &p, slide, &elements);
    depth = uint16_t(s->GetDepth() + 2);
    Leaves(s, drawn);
  }
  const std::vector<TwipBox> texts = TextBoxes(elements);
  EXPECT_EQ(int(texts.size()), c.texts);  // the shapes keep their texts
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
    // A text over the centre moves the point along the face, off the text.
    int32_t px = 0, py = 0;
    if (!PointOffTexts(
            a, texts,
            [&](int32_t x, int32_t y) {
              for (size_t j = i + 1; j < drawn.size(); ++j)
                if (Inside(drawn[j]->GetBounds(), x, y)) return false;
              return true;
            },
            px, py)) {
      ADD_FAILURE() << "shape " << s->GetShapeId() << ": no point of its face is clear of the texts";
      continue;
    }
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
    const SwfColor sc = fillType == 7 ? expected : ResolveColor(*s, color, &p, slide);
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
  SharedFontsOf(p).WriteFontMovie(out, p.fontMovieName);
  std::ofstream(out + "/size.txt") << width / 20 << "x" << height / 20 << "\n";
  ResetCharacterIDState();
}

}  // namespace

TEST(ShapeCorpusMovie, PresetShapesOfRealSlides) {
  FW_NEED_CORPUS();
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
      {"rounded-bevels", kDeck, 9, {2, 84}, {2, 84}, {{2, 1}, {84, 4}}, 2, {}, 10},
      // Cans.
      {"cans", kDeck, 14, {22}, {22}, {{22, 5}}},
      // Irregular seals, curved arrows and moons.
      {"seals-arrows-moons", kRetreat, 6, {72, 103, 184}, {72}, {{72, 2}, {103, 2}, {184, 4}}},
      // WordArt drawn as static text, in the fill colours of its shapes:
      // the stem of the T of the second "STAg" and the stem of the E of the
      // lower "SEA", in Liberation Sans, the metric-compatible face of the
      // Helvetica the deck names.
      {"wordart", kRetreat, 15, {136}, {}, {{136, 4}}, 1, {"540,500,187534,24", "555,534,ef1f1d,60"}},
  };
  for (const SlideCase& c : cases) DrawSlide(c, folder);
}

// A probe point under a text moves along the face off it, and is refused
// where every candidate is covered.
TEST(ShapeCorpusMovie, ProbePointsMoveOffTexts) {
  const ShapeRect box{0, 0, 1440, 720};  // master units: 200 x 100 pixels
  const auto free = [](int32_t, int32_t) { return true; };
  int32_t px = 0, py = 0;
  ASSERT_TRUE(PointOffTexts(box, {}, free, px, py));
  EXPECT_EQ(px, 100);
  EXPECT_EQ(py, 50);
  // A line of text across the middle (pixels 20..180 by 40..60).
  const std::vector<TwipBox> line = {{400, 800, 3600, 1200}};
  ASSERT_TRUE(PointOffTexts(box, line, free, px, py));
  EXPECT_EQ(px, 100);
  EXPECT_TRUE(py < 40 || py > 60) << py;
  // A later shape over the lower half: the point goes up.
  const auto upperOnly = [](int32_t, int32_t y) { return y < 360; };
  ASSERT_TRUE(PointOffTexts(box, line, upperOnly, px, py));
  EXPECT_LT(py, 40);
  // Text over the whole face.
  EXPECT_FALSE(PointOffTexts(box, {{-100, -100, 5000, 3000}}, free, px, py));
}

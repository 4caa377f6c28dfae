/*
 * Draws a title string as a text movie by building a throwaway slide with one text box and sending
 * it through the ordinary static text export. MakeTopicTitleMovies returns a closure that checks
 * its input, hands out the shape id and turns an exception into an empty string; MakeTitleMovie
 * does the drawing and returns the bare file name. The closure refers to the presentation, which
 * must outlive it.
 */
#include "converter/export/TopicTitleMovies.h"

#include <array>
#include <memory>

#include "converter/reader/HashTable.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"

namespace {

constexpr double kMasterUnitsPerPixel = 7.2;
constexpr uint32_t kTextBoxShapeType = 202;
constexpr int32_t kOtherTextType = 4;
constexpr uint16_t kTextLeft = 0x0081, kTextTop = 0x0082, kTextRight = 0x0083, kTextBottom = 0x0084;
constexpr uint16_t kWrapText = 0x0085;

struct TitleKind {
  uint16_t points;
  double width, height;  // pixels
  uint32_t wrap;         // 2 none, 0 square
};
constexpr TitleKind kToc{14, 800, 25, 2}, kTip{12, 300, 52, 0};

std::string MakeTitleMovie(Presentation& p, const std::u16string& name, int kind, uint32_t shapeId) {
  const TitleKind& k = kind == 1 ? kToc : kTip;
  SlidePersistRef ref;
  NormalSlide slide(ref, 0, nullptr);
  slide.GetColorSchemes().Add(std::make_unique<ColorScheme>(std::array<uint32_t, 8>{
      0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
  Shape shape(shapeId, Shape::kHasAnchorFlag, kTextBoxShapeType);
  shape.SetPropertyTable(std::make_unique<HashTable>());
  // Pixels become master units and the fraction is dropped: the tip's 300 by 52 turns into 2160 by
  // 374, the latter from 374.4.
  shape.SetBounds({0, 0, int32_t(k.width * kMasterUnitsPerPixel), int32_t(k.height * kMasterUnitsPerPixel)});
  shape.SetProperty(kWrapText, k.wrap);
  for (uint16_t margin : {kTextLeft, kTextTop, kTextRight, kTextBottom}) shape.SetProperty(margin, 0);
  shape.SetProperty(Shape::kFillBooleansProperty, 0x100000);  // no fill
  shape.SetProperty(Shape::kLineBooleansProperty, 0x80000);   // no line
  // Both runs span the text and one character more for the paragraph end, so "Intro" gives 6.
  const auto n = uint32_t(name.size() + 1);
  auto box = std::make_unique<TextBox>(name, kOtherTextType, 0);
  auto style = std::make_unique<SpecialTextStyle>();
  style->ParaRuns().Add(std::make_unique<ParaRun>(n, 0));
  const uint16_t font = p.defaultFontIndex >= 0 ? uint16_t(p.defaultFontIndex) : 0;
  style->CharRuns().Add(
      std::make_unique<CharRun>(int32_t(n), 0, font, 0xFFFF, 0xFFFF, k.points, 0xFFFFFFFF, 0, 0xFFFF));
  box->SetStyle(std::move(style));
  shape.SetTextBox(std::move(box));
  // A movie left by an earlier run must not pass for this one.
  const std::string path = GenerateFileName(shape, &p, &slide, kind + 1);
  DeleteFileForced(path);
  StaticTextExport2SWF(shape, &p, &slide, nullptr, nullptr, kind);
  // The export's outcome is read from the disk: no file at the path means no movie, told to the
  // caller as an empty name.
  return FileExists(path) ? GetPathFileName(path) : std::string();
}

}  // namespace

TitleMovieMaker MakeTopicTitleMovies(Presentation& presentation) {
  // Shared, so that copies of the returned maker continue one numbering instead of each repeating
  // it.
  auto counters = std::make_shared<std::array<uint32_t, 2>>(std::array<uint32_t, 2>{1, 1});
  return [&presentation, counters](const std::u16string& name, int kind) -> std::string {
    if (name.empty() || (kind != 1 && kind != 2)) return {};
    // The number is used up before the attempt: if movie 2 of a kind fails, the next one is 3.
    // Input rejected above uses none.
    const uint32_t id = (*counters)[size_t(kind - 1)]++;
    try {
      return MakeTitleMovie(presentation, name, kind, id);
    } catch (...) {
      return {};
    }
  };
}

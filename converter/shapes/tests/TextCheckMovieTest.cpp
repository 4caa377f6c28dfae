// A slide-sized movie of static texts in the installed fonts: bulleted
// paragraphs, a tabbed line, a text box turned a quarter turn and a text
// hyperlink, with the font movie they import beside it.
// scripts/checks.d/text.sh runs this with FW_TEXT_CHECK_OUT naming a folder,
// plays slide.swf from that folder and checks for dark pixels inside the
// boxes of boxes.txt ("dark x0,y0,x1,y1") and none inside the clear ones:
// keep the two in step. Without the variable the folder is the test's
// scratch folder, and the imports are checked against the font movie here.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/fonts/StaticTextMeasure.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "converter/text/SharedFonts.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

namespace fs = std::filesystem;
using swfread::Bytes;

// Pixels of the 720 x 540 stage to master units (7.2 a pixel).
int32_t U(int px) { return px * 36 / 5; }

// A text box over the box in stage pixels: 20-point black Arial, its own
// paragraph runs (level 0, `bullets` on each) and one character run.
std::unique_ptr<Shape> TextIn(uint32_t id, int x0, int y0, int x1, int y1, std::u16string text,
                              const std::vector<uint32_t>& paragraphs, bool bullets) {
  auto s = std::make_unique<Shape>(id, Shape::kHasAnchorFlag, 202);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetBounds({U(x0), U(y0), U(x1), U(y1)});
  s->SetProperty(Shape::kFillBooleansProperty, 0x100000);
  s->SetProperty(Shape::kLineBooleansProperty, 0x80000);
  auto style = std::make_unique<SpecialTextStyle>();
  for (uint32_t n : paragraphs) {
    auto run = std::make_unique<ParaRun>(n, 0);
    if (bullets) run->aBulletFlag = 1, run->aBulletChar = 0x2022;
    style->ParaRuns().Add(std::move(run));
  }
  style->CharRuns().Add(
      std::make_unique<CharRun>(int32_t(text.size() + 1), 0, 0, 0xFFFF, 0xFFFF, 20, 0xFE000000, 0, 0xFFFF));
  auto box = std::make_unique<TextBox>(std::move(text), 4, 0);
  box->SetStyle(std::move(style));
  s->SetTextBox(std::move(box));
  return s;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// (id, name) pairs of an ImportAssets (url first) or ExportAssets body.
std::set<std::pair<int, std::string>> Assets(const Bytes& body, bool import) {
  std::set<std::pair<int, std::string>> out;
  size_t at = 0;
  if (import) {
    while (at < body.size() && body[at]) ++at;
    ++at;
  }
  int count = body.at(at) | body.at(at + 1) << 8;
  for (at += 2; count > 0; --count) {
    const int id = body.at(at) | body.at(at + 1) << 8;
    std::string name;
    for (at += 2; body.at(at); ++at) name += char(body[at]);
    ++at;
    out.emplace(id, name);
  }
  return out;
}

}  // namespace

TEST(TextCheckMovie, SlideOfTextsImportsTheFontMovie) {
  const char* target = std::getenv("FW_TEXT_CHECK_OUT");
  const fs::path folder = target && *target ? fs::path(target) : fw_test::ScratchFolder() / "text-check";
  fs::create_directories(folder);
  ConversionLog log(fw_test::ScratchPath("text-log.txt"), 1, 0, 9, 9);
  Presentation p;
  p.SetLog(&log);
  p.SetExportFolder(Utf8ToWide(folder.string()));
  Font::ResetFontIdCounter();
  p.fonts.Add(std::make_unique<Font>(u"Arial", 0, 0, 0, 0));
  for (int i = 0; i < kStyleLevels; ++i) p.styles.GetParaSheet(4)->Level(i).bulletFlags = 0;
  SlidePersistRef ref;
  ref.slideId = 256;
  auto owned = std::make_unique<NormalSlide>(ref, 0, nullptr);
  NormalSlide* slide = owned.get();
  // Hyperlinks in dark blue: scheme colour 6.
  slide->GetColorSchemes().Add(std::make_unique<ColorScheme>(
      std::array<uint32_t, 8>{0xFFFFFF, 0, 0x808080, 0, 0xFF, 0xFF00, 0x500000, 0x80}));
  p.slides.Add(std::move(owned));

  std::vector<std::unique_ptr<Shape>> shapes;
  shapes.push_back(TextIn(1, 40, 40, 400, 120, u"Alpha\rBeta", {6, 5}, true));
  shapes.push_back(TextIn(2, 40, 160, 680, 200, u"A\tB", {4}, false));
  // Turned a quarter, a box 200 x 40 pixels stores its turned bounds.
  auto turned = TextIn(3, 560, 220, 600, 420, u"Turned", {7}, false);
  turned->SetProperty(Shape::kRotationProperty, 90 * 65536);
  shapes.push_back(std::move(turned));
  auto link = TextIn(4, 40, 420, 400, 470, u"Visit the site", {15}, false);
  auto h = std::make_unique<Hyperlink>();
  h->SetLinkId(7);
  p.hyperlinks.Add(std::move(h));
  auto action = std::make_unique<InteractiveInfo>(0, 7, 0, 0);
  action->action = InteractiveInfo::kHyperlink;
  action->firstChar = 10, action->lastChar = 14;
  link->GetTextBox()->AddInteractiveInfo(std::move(action));
  shapes.push_back(std::move(link));

  List elements;
  uint16_t depth = 2;
  for (auto& s : shapes) {
    s->SetDepth(depth);
    s->SetNestingDepth(1);
    Export2SWF(*s, &p, slide, &elements);
    depth = uint16_t(s->GetDepth() + 2);
  }
  SwfMovie movie;
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(255, 255, 255)));
  for (SwfObjectItem* item : elements.Items<SwfObjectItem>()) movie.AddTag(item->ReleaseTag());
  movie.AddTag(std::make_unique<SwfShowFrame>());
  ASSERT_TRUE(movie.Save((folder / "slide.swf").string(), 720 * 20, 540 * 20, 25, 6)) << movie.SaveError();
  const std::string fontMovie = SharedFontsOf(p).WriteFontMovie(folder.string(), p.fontMovieName);
  ResetCharacterIDState();

  // Every font a text sprite imports is exported by the font movie; the
  // movie imports each once, in the first sprite that shows it.
  std::set<std::pair<int, std::string>> exported;
  std::map<std::pair<int, std::string>, int> imported;
  for (const auto& [code, body] : swfread::SplitTags(ReadFile(fontMovie), 21))
    if (code == int(SwfTagCode::ExportAssets)) exported = Assets(body, false);
  int sprites = 0, importing = 0;
  for (const auto& [code, body] : swfread::SplitTags(ReadFile(folder / "slide.swf"), 21)) {
    if (code != int(SwfTagCode::DefineSprite)) continue;
    ++sprites;
    for (const auto& [inner, innerBody] : swfread::SpriteTags(body))
      if (inner == int(SwfTagCode::ImportAssets)) {
        ++importing;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(innerBody.data())),
                  "fonts/" + p.fontMovieName + ".swf");
        for (const auto& asset : Assets(innerBody, true)) ++imported[asset];
      }
  }
  EXPECT_GE(sprites, 4);
  EXPECT_EQ(importing, 1);  // the four texts share one face
  EXPECT_FALSE(imported.empty());
  for (const auto& [asset, times] : imported) {
    EXPECT_TRUE(exported.count(asset)) << asset.second;
    EXPECT_EQ(times, 1) << asset.second;
  }

  // The boxes the player check looks at, in stage pixels.
  std::ofstream boxes(folder / "boxes.txt");
  boxes << "dark 40,44,400,72\n"      // bullet and "Alpha"
        << "dark 40,72,400,100\n"     // bullet and "Beta"
        << "dark 44,164,66,196\n"     // "A"
        << "clear 72,164,120,196\n"   // the tab's gap
        << "dark 124,164,160,196\n"   // "B" at the first default stop
        << "dark 556,220,604,420\n"   // "Turned" running down
        << "clear 470,296,548,344\n"  // where it would lie unturned
        << "dark 40,424,400,462\n"    // "Visit the site"
        << "clear 420,30,710,140\n"
        << "clear 30,220,400,400\n"
        << "clear 30,480,710,535\n";
}

namespace {

// A text box over the box in stage pixels with one paragraph and the given
// character runs (count, font index, size in points), in black.
std::unique_ptr<Shape> RunsIn(uint32_t id, int x0, int y0, int x1, int y1, std::u16string text,
                              const std::vector<std::array<uint16_t, 3>>& runs) {
  auto s = TextIn(id, x0, y0, x1, y1, text, {uint32_t(text.size() + 1)}, false);
  auto style = std::make_unique<SpecialTextStyle>();
  style->ParaRuns().Add(std::make_unique<ParaRun>(uint32_t(text.size() + 1), 0));
  for (const auto& [count, font, size] : runs)
    style->CharRuns().Add(
        std::make_unique<CharRun>(int32_t(count), 0, font, 0xFFFF, 0xFFFF, size, 0xFE000000, 0, 0xFFFF));
  s->GetTextBox()->SetStyle(std::move(style));
  return s;
}

}  // namespace

// A slide for the player check of runs and faces (scripts/checks.d/text.sh
// writes it beside the first, as runs.swf, and checks it with
// text_runs.py): one line of three runs in three faces and sizes, in
// capitals so the glyph bottoms are the baseline; a paragraph with a
// Wingdings bullet; a capital I in a roman face the machine lacks, which
// must come out with serifs. runs.txt gives the boxes in stage pixels.
TEST(TextCheckMovie, RunsFacesAndSymbolBullets) {
  const char* target = std::getenv("FW_TEXT_CHECK_OUT");
  const fs::path folder = target && *target ? fs::path(target) : fw_test::ScratchFolder() / "text-check";
  fs::create_directories(folder);
  ConversionLog log(fw_test::ScratchPath("runs-log.txt"), 1, 0, 9, 9);
  Presentation p;
  p.SetLog(&log);
  p.SetExportFolder(Utf8ToWide(folder.string()));
  Font::ResetFontIdCounter();
  p.fonts.Add(std::make_unique<Font>(u"Arial", 0, 0, 0, 0x22));
  p.fonts.Add(std::make_unique<Font>(u"Times New Roman", 0, 0, 0, 0x12));
  p.fonts.Add(std::make_unique<Font>(u"Courier New", 0, 0, 0, 0x31));
  p.fonts.Add(std::make_unique<Font>(u"Wingdings", 2, 0, 0, 0x02));
  p.fonts.Add(std::make_unique<Font>(u"Roman Face 4711", 0, 0, 0, 0x12));
  for (int i = 0; i < kStyleLevels; ++i) p.styles.GetParaSheet(4)->Level(i).bulletFlags = 0;
  SlidePersistRef ref;
  ref.slideId = 256;
  auto owned = std::make_unique<NormalSlide>(ref, 0, nullptr);
  NormalSlide* slide = owned.get();
  p.slides.Add(std::move(owned));

  std::vector<std::unique_ptr<Shape>> shapes;
  shapes.push_back(RunsIn(1, 40, 40, 680, 120, u"MAXIMAL HEIGHT ZONE", {{8, 0, 18}, {7, 1, 40}, {5, 2, 12}}));
  auto bullet = RunsIn(2, 40, 180, 680, 260, u"EVERY", {{6, 0, 32}});
  for (ParaRun* para : bullet->GetTextBox()->GetStyle()->ParaRuns().Items<ParaRun>()) {
    para->aBulletFlag = 1 | 2, para->aBulletFont = 3, para->aBulletChar = 0xF06C;  // a black circle
    para->aBulletOffset = 0, para->aTextOffset = uint16_t(U(60));
  }
  shapes.push_back(std::move(bullet));
  shapes.push_back(RunsIn(3, 40, 300, 680, 460, u"I", {{2, 4, 120}}));

  List elements;
  uint16_t depth = 2;
  for (auto& s : shapes) {
    s->SetDepth(depth);
    s->SetNestingDepth(1);
    Export2SWF(*s, &p, slide, &elements);
    depth = uint16_t(s->GetDepth() + 2);
  }
  SwfMovie movie;
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(255, 255, 255)));
  for (SwfObjectItem* item : elements.Items<SwfObjectItem>()) movie.AddTag(item->ReleaseTag());
  movie.AddTag(std::make_unique<SwfShowFrame>());
  ASSERT_TRUE(movie.Save((folder / "runs.swf").string(), 720 * 20, 540 * 20, 25, 6)) << movie.SaveError();
  SharedFontsOf(p).WriteFontMovie(folder.string(), p.fontMovieName);
  ResetCharacterIDState();

  std::ofstream boxes(folder / "runs.txt");
  // The blank of each word's face and size, in stage pixels (20 twips).
  auto blank = [](const char16_t* face, uint8_t pitchAndFamily, int16_t points) {
    FontSpec spec;
    spec.faceNameW = face, spec.faceName = WideToUtf8(face);
    spec.pitchAndFamily = pitchAndFamily, spec.height = points;
    return int(MeasureStaticText(spec, u" ").width / 20 + 0.5);
  };
  boxes << "line 40,40,680,120 words 3 blanks " << blank(u"Arial", 0x22, 18) << ","
        << blank(u"Times New Roman", 0x12, 40) << "\n"
        << "bullet 40,180,100,260\n"
        << "serif 40,300,680,460\n";
}

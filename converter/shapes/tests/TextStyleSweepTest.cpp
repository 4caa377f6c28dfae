// Every text run of the corpus as the static text export draws it, next to
// the style Apache POI resolves for the same run (data/poi_text_styles.txt,
// written by converter/reader/tests/tools/PoiTextStyleDump.java): the font
// file drawn with (POI's face through the same face choice), bold, italic,
// underline, size and colour. The differences that remain are listed with their reasons in
// data/text_style_differences.txt; a difference not listed there fails, and
// so does a listed one that no longer occurs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/fonts/CFlashFontObj.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/shapes/StaticTextExport.h"
#include "converter/swf/SwfCharacterIds.h"
#include "platform/fs/tests/TestScratch.h"
#include "platform/testing/TestSupport.h"
#include "shared/TextConversion.h"

namespace fs = std::filesystem;

namespace {

struct PoiRun {
  size_t start = 0, count = 0;
  int bold = 0, italic = 0, underline = 0, script = 0;
  std::string size;                 // points, "-" for none
  std::string color;                // rrggbb, "-" for none
  std::string latin, asian, symbol;  // "-" for none
};

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      out += '\\', ++i;
    } else if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
      out += char(std::stoi(s.substr(i + 2, 2), nullptr, 16)), i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// deck -> "slide/path" -> runs in text order; decks POI failed on are absent.
std::map<std::string, std::map<std::string, std::vector<PoiRun>>> ReadPoiRuns() {
  std::map<std::string, std::map<std::string, std::vector<PoiRun>>> out;
  std::ifstream in(std::string(FW_TEST_DATA_DIR) + "/poi_text_styles.txt");
  std::string line, deck;
  std::map<std::string, std::vector<PoiRun>> runs;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string word;
    f >> word;
    if (word == "file") {
      f >> deck;
      runs.clear();
    } else if (word == "end") {
      f >> word;
      if (word == "ok") out[deck] = runs;
    } else if (word == "slide") {
      std::string k, shape, path, run, faces;
      PoiRun r;
      f >> k >> shape >> path >> run >> r.start >> r.count >> word >> r.bold >> r.italic >> r.underline >> r.size >>
          r.script >> r.color >> faces;
      const size_t a = faces.find('|'), b = faces.find('|', a + 1);
      r.latin = Unescape(faces.substr(0, a));
      r.asian = Unescape(faces.substr(a + 1, b - a - 1));
      r.symbol = Unescape(faces.substr(b + 1));
      runs[k + "/" + path].push_back(r);
    }
  }
  return out;
}

// A listed difference: "DECK SLIDE/PATH START WHAT" and its reason; WHAT is
// face, bold, italic, underline, size or color, or "- - refused" for a deck
// the reader refuses.
std::map<std::string, std::string> ReadListedDifferences() {
  std::map<std::string, std::string> out;
  std::ifstream in(std::string(FW_TEST_DATA_DIR) + "/text_style_differences.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string deck, where, start, what, reason;
    f >> deck >> where >> start >> what;
    std::getline(f >> std::ws, reason);
    out[deck + " " + where + " " + start + " " + what] = reason;
  }
  return out;
}

// The file the face of a description is drawn from, for a character.
std::string DrawnFile(FontSpec spec, char16_t c) {
  platform::gdi::DeviceContext dc;
  platform::gdi::Font* previous = nullptr;
  auto font = CreateFontForCharacter(spec, -1024, c, dc, previous, true);
  if (!font) return "(none)";
  dc.SelectFont(previous);
  return fs::path(font->FilePath()).filename().string();
}

// The character classes the layout picks a font index by.
bool IsSymbolCode(char16_t c) { return c >= 0xF000 && c < 0xF100; }
bool IsWideCode(char16_t c) { return c >= 0x2000 || (c >= 880 && c < 1025); }

// The description POI's style asks for: its face with the class the font
// list records for that name.
FontSpec PoiSpec(const PoiRun& r, char16_t c, const Presentation& p) {
  std::string face = r.latin;
  if (IsSymbolCode(c) && r.symbol != "-") face = r.symbol;
  if (IsWideCode(c) && !IsSymbolCode(c) && r.asian != "-") face = r.asian;
  FontSpec s;
  s.faceNameW = Utf8ToWide(face);
  s.faceName = face;
  s.weight = r.bold ? 700 : 400;
  s.italic = uint8_t(r.italic);
  s.height = int16_t(std::atoi(r.size.c_str()));
  for (const Font* f : p.fonts.Items<Font>())
    if (f && WideToUtf8(f->pFontNameW) == face) {
      s.charSet = f->lfCharSet, s.pitchAndFamily = f->lfPitchAndFamily;
      break;
    }
  return s;
}

// Every shape that is not a group, with its POI path.
void Paths(const List& shapes, const std::string& parent, std::map<const Shape*, std::string>& out) {
  for (const Shape* s : shapes.Items<Shape>()) {
    if (s->GetFlags() & (Shape::kPatriarchFlag | Shape::kBackgroundFlag)) continue;
    const std::string path = parent + std::to_string(s->GetShapeId());
    out[s] = path;
    if (auto* g = dynamic_cast<const GroupShape*>(s)) Paths(g->Children(), path + "/", out);
  }
}

// Whether the shape, or a shape of the group, has a text.
bool HoldsText(const Shape& s) {
  if (s.GetTextBox()) return true;
  if (auto* g = dynamic_cast<const GroupShape*>(&s))
    for (const Shape* child : g->Children().Items<Shape>())
      if (child && HoldsText(*child)) return true;
  return false;
}

struct Sweep {
  int runs = 0, pieces = 0, shapes = 0;
  std::map<std::string, int> missed;  // why POI's runs were not compared, and how many
  std::vector<std::string> unchecked;  // runs that should have been compared
  std::set<std::string> found;             // keys of the differences found
  std::map<std::string, std::string> seen;  // key -> "POI ... / drawn ..."
};

void Compare(const std::string& deck, const std::string& where, const std::vector<PoiRun>& runs,
             const std::u16string& text, const std::vector<const StaticTextItem*>& pieces,
             const Presentation& p, Sweep& sweep, std::set<size_t>& checked) {
  for (const StaticTextItem* item : pieces) {
    if (item->addedSpace || !item->font) continue;
    // The first character of the piece that is drawn as ink.
    size_t at = 0;
    while (at < item->text.size() && (item->text[at] <= u' ' || item->text[at] == 0xA0)) ++at;
    if (at == item->text.size()) continue;
    const size_t offset = item->offset + at;
    if (offset >= text.size()) continue;
    const PoiRun* run = nullptr;
    for (const PoiRun& r : runs)
      if (offset >= r.start && offset < r.start + r.count) run = &r;
    if (!run) continue;
    ++sweep.pieces;
    checked.insert(run->start);
    const char16_t c = text[offset];
    const FontSpec& ours = *item->font;
    const FontSpec theirs = PoiSpec(*run, c, p);
    std::map<std::string, std::pair<std::string, std::string>> values;
    values["face"] = {DrawnFile(theirs, c), DrawnFile(ours, c)};
    values["bold"] = {std::to_string(run->bold), std::to_string(ours.weight > 550 ? 1 : 0)};
    values["italic"] = {std::to_string(run->italic), std::to_string(int(ours.italic))};
    values["underline"] = {std::to_string(run->underline), std::to_string(int(ours.underline))};
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", item->color.red, item->color.green, item->color.blue);
    values["color"] = {run->color, rgb};
    // A super- or subscript is drawn at two thirds of its size.
    const int size = std::atoi(run->size.c_str());
    values["size"] = {run->size == "-" ? "-" : std::to_string(run->script ? size * 2 / 3 : size),
                      std::to_string(ours.height)};
    for (const auto& [what, v] : values) {
      if (v.first == v.second) continue;
      const std::string key = deck + " " + where + " " + std::to_string(run->start) + " " + what;
      sweep.found.insert(key);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
      sweep.seen[key] = "POI " + v.first + ", drawn " + v.second + " at " + code + ", faces " + theirs.faceName +
                        " and " + WideToUtf8(ours.faceNameW);
    }
  }
}

// Whether the characters hold one that is drawn as ink.
bool HasInk(const std::u16string& text, size_t start, size_t count) {
  for (size_t i = start; i < start + count && i < text.size(); ++i)
    if (text[i] > u' ' && text[i] != 0xA0) return true;
  return false;
}

}  // namespace

TEST(TextStyleSweep, EveryRunIsDrawnInThePoiStyleOrListedWithItsReason) {
  FW_NEED_CORPUS();
  const auto poi = ReadPoiRuns();
  ASSERT_GT(poi.size(), 50u);
  const auto listed = ReadListedDifferences();
  Sweep sweep;
  for (const auto& entry : poi) {
    const std::string& deck = entry.first;
    const auto& shapes = entry.second;
    SCOPED_TRACE(deck);
    ConversionLog log(fw_test::ScratchPath("textsweep.log"), 0, 0, 0, 0);
    // Font numbers count from 0 in each run, as the run references them.
    Font::ResetFontIdCounter();
    Presentation p;
    p.SetLog(&log);
    try {
      if (!p.Import(Utf8ToWide((fw_test::CorpusFolder() / deck).string()),
                    Utf8ToWide(fw_test::ScratchFolder().string()))) {
        sweep.found.insert(deck + " - - refused");
        continue;
      }
    } catch (const WException&) {
      sweep.found.insert(deck + " - - refused");  // the reader's corpus test says why
      continue;
    }
    const fs::path out = fw_test::ScratchFolder() / "textsweep";
    fs::create_directories(out);
    p.SetExportFolder(Utf8ToWide(out.string()));
    // Per shape: its text as the reader has it, and which of POI's runs
    // were compared; shapes the export never lays out stay absent.
    std::map<std::string, std::u16string> laidOut;
    std::map<std::string, std::set<size_t>> checked;
    std::set<std::string> filled;
    int k = 0;
    for (Slide* slide : p.slides.Items<Slide>()) {
      ++k;
      std::map<const Shape*, std::string> paths;
      Paths(slide->GetShapes(), "", paths);
      StaticTextServices services;
      services.laidOut = [&](const Shape& s, const std::u16string& text,
                             const std::vector<const StaticTextItem*>& pieces) {
        auto path = paths.find(&s);
        if (path == paths.end() || !s.GetTextBox()) return;
        const std::string where = std::to_string(k) + "/" + path->second;
        laidOut[where] = s.GetTextBox()->GetText();
        auto runs = shapes.find(where);
        if (runs == shapes.end()) return;
        // A text whose fields were filled in has other offsets than POI's.
        if (s.GetTextBox()->GetText() != text) {
          filled.insert(where);
          return;
        }
        ++sweep.shapes;
        Compare(deck, where, runs->second, text, pieces, p, sweep, checked[where]);
      };
      SetStaticTextServices(services);
      ResetCharacterIDState();
      List elements;
      uint16_t depth = 2;
      for (Shape* s : slide->GetShapes().Items<Shape>()) {
        if (s->GetFlags() & (Shape::kPatriarchFlag | Shape::kBackgroundFlag) || !HoldsText(*s)) continue;
        s->SetDepth(depth);
        s->SetNestingDepth(1);
        try {
          Export2SWF(*s, &p, slide, &elements);
        } catch (const WException& e) {
          ADD_FAILURE() << "slide " << k << " shape " << s->GetShapeId() << ": " << e.what();
        }
        depth = uint16_t(s->GetDepth() + 2);
      }
    }
    for (const auto& [where, runs] : shapes) {
      auto text = laidOut.find(where);
      for (const PoiRun& r : runs) {
        if (checked[where].count(r.start)) {
          ++sweep.runs;
        } else if (text == laidOut.end()) {
          ++sweep.missed["a shape the export does not lay out as static text"];
          sweep.unchecked.push_back(deck + " " + where + " " + std::to_string(r.start));
        } else if (filled.count(where)) {
          ++sweep.missed["a text with fields filled in"];
        } else if (!HasInk(text->second, r.start, r.count)) {
          ++sweep.missed["a run of blanks"];
        } else {
          ++sweep.missed["a run no piece starts in"];
          sweep.unchecked.push_back(deck + " " + where + " " + std::to_string(r.start));
        }
      }
    }
    SetStaticTextServices({});
  }
  for (const std::string& key : sweep.found)
    if (!listed.count(key)) ADD_FAILURE() << "not listed: " << key << " (" << sweep.seen[key] << ")";
  for (const auto& [key, reason] : listed)
    if (!sweep.found.count(key)) ADD_FAILURE() << "listed, but drawn as POI has it: " << key;
  RecordProperty("runs", sweep.runs);
  std::printf("%d shapes, %d runs, %d pieces compared; %zu differences\n", sweep.shapes, sweep.runs,
              sweep.pieces, sweep.found.size());
  for (const auto& [why, n] : sweep.missed) std::printf("not compared: %d runs: %s\n", n, why.c_str());
  // Every run with ink of a text the export lays out as POI reads it is
  // compared.
  for (const std::string& u : sweep.unchecked) ADD_FAILURE() << "not compared: " << u;

  EXPECT_GT(sweep.runs, 4000);
}

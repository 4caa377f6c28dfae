// Every slide's shapes and texts of the corpus, dumped in the line format of
// tools/PoiShapeDump.java and compared with what Apache POI reads
// (data/poi_shapes.txt). Lines are compared as sets per file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "converter/base/WException.h"
#include "platform/testing/TestSupport.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/tests/PoiFiles.h"
#include "converter/reader/tests/ReaderTestSupport.h"
#include "shared/TextConversion.h"

namespace fs = std::filesystem;

namespace {

// The properties POI's dump leaves out (shape names, wrap distances, group
// booleans).
constexpr uint16_t kFirstLeftOutProperty = 0x0380;

std::string Hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

std::string OrDash(uint32_t v, uint32_t unset) { return v == unset ? "-" : std::to_string(v); }

std::string Rect(const ShapeRect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

class Dump {
public:
  explicit Dump(std::vector<std::string>& lines) : lines_(lines) {}

  void Shapes(int k, const List& shapes, const std::string& parent, bool nested) {
    for (const Shape* s : shapes.Items<Shape>()) {
      // Neither the drawing's patriarch nor the background is a shape in
      // POI's tree.
      if (s->GetFlags() & (Shape::kPatriarchFlag | Shape::kBackgroundFlag)) continue;
      const std::string path = parent + std::to_string(s->GetShapeId());
      const std::string at = "slide " + std::to_string(k) + " shape " + path + " ";
      char flags[16];
      std::snprintf(flags, sizeof flags, "0x%08x", s->GetFlags());
      Add(at + "type " + std::to_string(s->GetShapeType()) + " flags " + flags);
      auto* group = dynamic_cast<const GroupShape*>(s);
      const ShapeRect& anchor = group ? group->GetAnchor() : s->GetBounds();
      if (!(anchor == ShapeRect())) Add(at + (nested ? "child " : "anchor ") + Rect(anchor));
      if (group) Add(at + "group " + Rect(group->GetGroupCoordinates()));
      if (const HashTable* t = s->GetPropertyTable())
        for (const HashTableEntry* e : t->Entries())
          if (e->GetId() < kFirstLeftOutProperty)
            Add(at + "prop " + std::to_string(e->GetId()) + " " + std::to_string(e->GetValue()));
      if (const TextBox* box = s->GetTextBox()) Text(at, *box);
      if (const Animation* a = s->GetAnimation())
        Add(at + "animation " + Hex8(a->flags) + " " + std::to_string(int16_t(a->order)));
      if (group) Shapes(k, group->Children(), path + "/", true);
    }
  }

private:
  void Add(std::string line) { lines_.push_back(std::move(line)); }

  void Text(const std::string& at, const TextBox& box) {
    Add(at + "text " + std::to_string(box.GetTextType()) + " " + PoiEscape(box.GetText()));
    if (const SpecialTextStyle* style = box.GetStyle()) {
      int i = 0;
      for (const CharRun* r : style->CharRuns().Items<CharRun>())
        Add(at + "charrun " + std::to_string(i++) + " " + std::to_string(r->aCharNumber) + " " +
            OrDash(r->aNewFont, 0xFFFF) + " " + OrDash(r->aNewFontSize, 0xFFFF) + " " +
            (r->aNewFontColor.GetValue() == 0xFFFFFFFF ? "-" : Hex8(r->aNewFontColor.GetValue())) + " " +
            std::to_string(r->aCharUIBFlags));
      i = 0;
      for (const ParaRun* r : style->ParaRuns().Items<ParaRun>())
        Add(at + "pararun " + std::to_string(i++) + " " + std::to_string(r->aCharNumber) + " " +
            std::to_string(r->aLevel) + " " + OrDash(r->aAlignment, ParaRun::kUnset));
    }
    if (const TextRuler* ruler = box.GetRuler()) {
      std::string line =
          at + "ruler " + ((ruler->mask & 1) ? std::to_string(int16_t(ruler->defaultTab)) : "-");
      std::string tabs;
      for (const TabStop& t : ruler->tabStops) {
        if (!tabs.empty()) tabs += ",";
        tabs += std::to_string(int16_t(t.position)) + ":" + (t.type <= 3 ? std::to_string(t.type) : "?");
      }
      line += " " + (tabs.empty() ? std::string("-") : tabs);
      for (int l = 0; l < TextRuler::kLevels; ++l) {
        auto given = [&](uint32_t bit, uint16_t v) {
          return (ruler->mask & bit) ? std::to_string(int16_t(v)) : std::string("-");
        };
        line += " " + given(1u << (3 + l), ruler->textOffsets[size_t(l)]) + "/" +
                given(1u << (8 + l), ruler->bulletOffsets[size_t(l)]);
      }
      Add(line);
    }
  }

  std::vector<std::string>& lines_;
};

// The character run's style flags (POI prints them masked, the model keeps
// them as stored), the placeholder type byte (the model keeps the flag only)
// and the old-style builds (the import drops sound-only builds and adds the
// paragraph builds of 2002 effects) are not compared.
std::string Comparable(const std::string& line) {
  if (line.find(" placeholder ") != std::string::npos || line.find(" animation ") != std::string::npos)
    return "";
  if (line.find(" charrun ") != std::string::npos) {
    std::string run = line.substr(0, line.rfind(' '));
    // A colour of 0xFFFFFFFF is no colour to the model.
    if (run.size() > 9 && run.compare(run.size() - 9, 9, " ffffffff") == 0)
      run.replace(run.size() - 8, 8, "-");
    return run;
  }
  return line;
}

}  // namespace

TEST(ShapeCorpus, EverySlidesShapesAndTextsAgreeWithPoi) {
  FW_NEED_CORPUS();
  const fs::path dir = fw_test::CorpusFolder();
  const std::map<std::string, PoiFile> poi = ReadPoiFiles("poi_shapes.txt");
  ASSERT_FALSE(poi.empty());
  int compared = 0, shapes = 0;
  for (const auto& [name, expected] : poi) {
    if (!expected.ok) continue;
    SCOPED_TRACE(name);
    Presentation p;
    try {
      if (!p.Import(Utf8ToWide((dir / name).string()),
                    Utf8ToWide((fs::path(FW_TEST_BINARY_DIR) / "shapes").string())))
        continue;
    } catch (const WException&) {
      continue;  // the reader refuses it: the reader's corpus test names why
    }
    std::vector<std::string> ours, theirs;
    Dump dump(ours);
    int k = 0;
    for (Slide* s : p.slides.Items<Slide>()) dump.Shapes(++k, s->GetShapes(), "", false);
    // A text header without characters makes no text box in the reader (a
    // box is made by the characters): POI's empty texts, and the rulers of
    // those shapes, have no counterpart.
    std::set<std::string> emptyTexts, clientInGroup;
    for (const std::string& l : expected.lines)
      if (size_t at = l.find(" text "); at != std::string::npos && l.find(' ', at + 6) == l.size() - 1)
        emptyTexts.insert(l.substr(0, at));
    for (const std::string& l : expected.lines) {
      const size_t kind = l.find(' ', l.find(" shape ") + 7);
      if (kind != std::string::npos && emptyTexts.count(l.substr(0, kind)) &&
          (l.compare(kind, 6, " text ") == 0 || l.compare(kind, 7, " ruler ") == 0))
        continue;
      // A client anchor inside a group takes the latest child anchor read on
      // the slide (the import's rule): that shape's anchor is not compared.
      if (kind != std::string::npos && l.compare(kind, 8, " anchor ") == 0 &&
          l.find('/', l.find(" shape ") + 7) < kind) {
        clientInGroup.insert(l.substr(0, kind));
        continue;
      }
      if (std::string c = Comparable(l); !c.empty() && c.find(" tag ") == std::string::npos)
        theirs.push_back(c);
    }
    std::vector<std::string> mine;
    // Nor are the reader's empty texts with their runs (the run parse of an
    // empty text reads its first character count from the paragraph runs,
    // as the import's order has it; POI reads no runs there).
    std::set<std::string> ourEmptyTexts;
    for (const std::string& l : ours) {
      const size_t kind = l.find(' ', l.find(" shape ") + 7);
      if (l.compare(kind, 6, " text ") == 0 && l.find(' ', kind + 6) == l.size() - 1)
        ourEmptyTexts.insert(l.substr(0, kind));
    }
    for (const std::string& l : ours) {
      const size_t kind = l.find(' ', l.find(" shape ") + 7);
      const std::string shape = l.substr(0, kind);
      if (l.compare(kind, 7, " child ") == 0 && clientInGroup.count(shape)) continue;
      if (ourEmptyTexts.count(shape) && l.compare(kind, 6, " type ") != 0 &&
          l.compare(kind, 6, " prop ") != 0 && l.compare(kind, 8, " anchor ") != 0 &&
          l.compare(kind, 7, " child ") != 0 && l.compare(kind, 7, " group ") != 0)
        continue;
      if (std::string c = Comparable(l); !c.empty()) mine.push_back(c);
    }
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    std::vector<std::string> missing, extra;
    std::set_difference(theirs.begin(), theirs.end(), mine.begin(), mine.end(), std::back_inserter(missing));
    std::set_difference(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(extra));
    for (size_t i = 0; i < missing.size() && i < 20; ++i)
      ADD_FAILURE() << "POI has: " << missing[i].substr(0, 200);
    for (size_t i = 0; i < extra.size() && i < 20; ++i)
      ADD_FAILURE() << "reader has: " << extra[i].substr(0, 200);
    ++compared;
    shapes += int(std::count_if(mine.begin(), mine.end(),
                                [](const std::string& l) { return l.find(" type ") != std::string::npos; }));
  }
  RecordProperty("compared", compared);
  EXPECT_GE(compared, 70);
  EXPECT_GE(shapes, 6800);
}

#include "converter/fonts/StaticTextMeasure.h"

#include <map>
#include <string>
#include <tuple>

#include "converter/base/WException.h"
#include "converter/fonts/CFlashFontObj.h"
#include "converter/fonts/StaticTextItem.h"
#include "converter/reader/Shape.h"

namespace {

// Glyphs are drawn at an em of 1024 (see CFlashFontObj::GetGlyphData).
constexpr double kTwipsPerPointPerEm1024 = kTwipsPerPointPerEm4096 * 4;

// What decides the font a character is drawn with.
using FaceKey = std::tuple<std::u16string, std::string, std::int16_t, std::uint8_t, std::uint8_t, std::uint8_t>;

FaceKey KeyOf(const FontSpec& spec) {
  return {spec.faceNameW, spec.faceName, spec.weight, spec.italic, spec.charSet, spec.pitchAndFamily};
}

struct FaceMeasures {
  double cap = 0, ascent = 0, descent = 0;  // em 1024
};

// The converter runs on one thread; the tables live for the run, since the
// same faces and characters come back on every slide.
std::map<FaceKey, FaceMeasures>& FaceTable() {
  static std::map<FaceKey, FaceMeasures> table;
  return table;
}
std::map<std::pair<FaceKey, char16_t>, int>& AdvanceTable() {
  static std::map<std::pair<FaceKey, char16_t>, int> table;
  return table;
}

const FaceMeasures& MeasuresOf(const FontSpec& spec) {
  auto [it, made] = FaceTable().try_emplace(KeyOf(spec));
  if (!made) return it->second;
  FontSpec probe = spec;
  CFlashFontObj glyphs;
  glyphs.GetGlyphBounds(probe, u'X', false);
  it->second.cap = glyphs.GetCapHeight();
  platform::gdi::DeviceContext dc;
  platform::gdi::Font* previous = nullptr;
  if (auto font = CreateFontForCharacter(probe, -1024, u'X', dc, previous, true)) {
    platform::gdi::TextMetrics tm = font->Metrics();
    it->second.ascent = tm.ascent, it->second.descent = tm.descent;
    dc.SelectFont(previous);
  }
  return it->second;
}

// The advance (em 1024) a character's glyph is drawn with; control
// characters are drawn as blanks.
int AdvanceOf(const FontSpec& spec, char16_t code) {
  if (code < 0x20) code = u' ';
  auto [it, made] = AdvanceTable().try_emplace({KeyOf(spec), code}, 0);
  if (!made) return it->second;
  FontSpec probe = spec;
  CFlashFontObj glyphs;
  glyphs.GetGlyphBounds(probe, code, true);
  it->second = int(glyphs.GetTotalAdvance());
  return it->second;
}

}  // namespace

TextSize MeasureStaticText(const FontSpec& spec, std::u16string_view text) {
  const double points = spec.height;
  if (spec.escapement == 0) {
    const FaceMeasures& m = MeasuresOf(spec);
    double advance = 0;
    for (char16_t c : text) advance += AdvanceOf(spec, c);
    TextSize size;
    size.width = points * advance * kTwipsPerPointPerEm1024;
    size.descent = points * m.descent * kTwipsPerPointPerEm1024;
    size.height = points * m.cap * kTwipsPerPointPerEm1024 + size.descent;
    size.ascent = points * m.ascent * kTwipsPerPointPerEm1024;
    return size;
  }
  FontSpec probe = spec;
  probe.height = -4096;
  std::u16string copy(text);
  CFlashFontObj font;
  font.GetTextBounds(probe, copy.c_str(), nullptr, true);
  const OutlineState& s = GetOutlineState();
  return TextSize{points * (s.maxX - s.minX) * kTwipsPerPointPerEm4096,
                  points * (s.maxY - s.minY) * kTwipsPerPointPerEm4096};
}

// Defined beside the measure rather than with the rest of the text export:
// the metafile interpreter, below the text layer, measures its texts here too.
void SetStaticStrWH(StaticTextItem* item, int32_t narrow) {
  Guarded("Shape::SetStaticStrWH", [&] {
    if (!item || !item->font) throw WException("The text has no font", "", "Shape::SetStaticStrWH", 0);
    std::u16string text = item->text;
    if (narrow) {
      // 8-bit text kept one character a unit: its bytes are its codes.
      for (auto& c : text) c = char16_t(c & 0xFF);
    }
    TextSize size = MeasureStaticText(*item->font, text);
    item->width = size.width, item->height = size.height;
    item->descent = size.descent;
  });
}

// Text records of metafiles: a small embedded font per text with exactly
// its glyphs, a DefineText2 that uses it, placed and rotated where GDI would
// have drawn the string.
#include <algorithm>
#include <cmath>

#include "converter/fonts/CCodeTable.h"
#include "converter/fonts/CFlashFontObj.h"
#include "converter/fonts/StaticTextMeasure.h"
#include "converter/fonts/SymbolFaces.h"
#include "converter/metafile/MetafilePainter.h"
#include "converter/metafile/MetafileShapeServices.h"
#include "converter/reader/Shape.h"
#include "converter/swf/SwfFontTags.h"
#include "converter/swf/SwfTextTags.h"
#include "platform/codepage/CodePage.h"
#include "platform/gdi/Font.h"

namespace cp = platform::codepage;

namespace {

// A text longer than this is cut: one text record, one font.
constexpr std::size_t kMaxTextChars = 1024;
constexpr std::uint8_t kSymbolCharSet = 2;

struct TextMetricsRatio {
  double ascent = 1, descent = 0, internalLeading = 0;
};

platform::gdi::LogFont ToLogFont(const FontSpec& spec) {
  platform::gdi::LogFont lf;
  lf.height = spec.height == 0 ? -12 : spec.height;
  lf.width = spec.width;
  lf.weight = spec.weight;
  lf.italic = spec.italic != 0;
  lf.charSet = spec.charSet;
  lf.pitchAndFamily = spec.pitchAndFamily;
  lf.faceName = spec.faceNameW.empty() ? cp::ToUtf16(spec.faceName) : spec.faceNameW;
  return lf;
}

std::unique_ptr<SwfDefineText2> MakeText(const StaticTextItem& item, int height, std::uint16_t fontId,
                                         const CCodeTable& table) {
  auto text = std::make_unique<SwfDefineText2>(
      SwfRect(0, 0, static_cast<int>(item.width), static_cast<int>(item.height)), SwfMatrix());
  SwfColor colour = item.color;
  colour.writeAlpha = true;
  auto h = static_cast<std::uint16_t>(std::clamp(height, 0, 65535));
  text->AddRecord(std::make_unique<SwfTextStyleRecord>(true, true, false, false, fontId, h, colour, 0, 0));
  long long sum = 0;
  std::unique_ptr<SwfTextGlyphRecord> run = std::make_unique<SwfTextGlyphRecord>();
  for (char16_t ch : item.text) {
    int index = 0;
    std::int16_t advance = 0;
    table.GetGlyphInfo(ch, index, advance);
    if (index < 0) continue;
    int scaled = std::clamp(static_cast<int>(static_cast<long long>(advance) * height / 1024), 0, 65535);
    if (run->Count() == SwfTextGlyphRecord::kMaxGlyphs) {
      text->AddRecord(std::move(run));
      auto x = static_cast<std::int16_t>(std::clamp<long long>(sum, -32768, 32767));
      text->AddRecord(
          std::make_unique<SwfTextStyleRecord>(false, false, true, false, 0, 0, SwfColor(), x, 0));
      run = std::make_unique<SwfTextGlyphRecord>();
    }
    run->AddGlyph(static_cast<std::uint16_t>(index), static_cast<std::uint16_t>(scaled));
    sum += scaled;
  }
  if (run->Count()) text->AddRecord(std::move(run));
  return text;
}

SwfMatrix RotationAbout(double theta, double xi, double yi, double x0, double y0) {
  double c = std::cos(theta), s = std::sin(theta);
  auto fixed = [](double v) {
    return static_cast<std::int32_t>(std::clamp(v * 65536.0, -2147483647.0, 2147483647.0));
  };
  auto twips = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); };
  return SwfMatrix(true, fixed(c), fixed(c), true, fixed(-s), fixed(s),
                   twips(c * xi + s * yi + x0 * (1 - c) - s * y0),
                   twips(-s * xi + c * yi + (1 - c) * y0 + s * x0));
}

}  // namespace

int CodePageForCharSet(std::uint8_t charSet) {
  switch (charSet) {
    case 128:
      return 932;
    case 129:
    case 130:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    default:
      return 1252;
  }
}

std::u16string MetafilePainter::DecodeText(std::string_view bytes) const {
  const MfObject* f = SelectedFont();
  if (f && f->font && f->font->charSet == kSymbolCharSet) {
    // A symbol font's bytes are its codes.
    std::u16string codes;
    for (char b : bytes) codes += char16_t(static_cast<unsigned char>(b));
    return codes;
  }
  return cp::ToUtf16(bytes, CodePageForCharSet(f && f->font ? f->font->charSet : 0));
}

void MetafilePainter::Text(const std::u16string& wide, double x, double y, bool extended) {
  const MfObject* selected = SelectedFont();
  if (wide.empty() || !selected || !selected->font) return;  // no font: nothing to draw with
  StaticTextItem item;
  item.text = wide.substr(0, kMaxTextChars);
  item.text.erase(std::remove(item.text.begin(), item.text.end(), u'\0'), item.text.end());
  if (item.text.empty()) return;
  item.font = std::make_unique<FontSpec>(*selected->font);
  item.color = SwfColor(textColor_.r, textColor_.g, textColor_.b, 255);
  // Text in a symbol face the machine lacks shows the characters the face
  // draws there, in a face that has them (as static text does).
  const std::u16string face = item.font->faceNameW.empty() ? cp::Utf8ToUtf16(item.font->faceName)
                                                          : item.font->faceNameW;
  if (IsSymbolFace(face)) {
    bool mapped = false;
    for (char16_t& c : item.text)
      if (auto u = MapSymbolBullet(face, c)) c = *u, mapped = true;
    if (mapped) {
      item.font->faceNameW = std::u16string(kSymbolBulletFace);
      item.font->faceName = "DejaVu Sans";
      item.font->charSet = 0, item.font->pitchAndFamily = 0;
    }
  }

  auto gdiFont = platform::gdi::Font::Create(ToLogFont(*item.font));
  if (!gdiFont) {
    Warn("no font for the text's face " + item.font->faceName);
    return;
  }
  platform::gdi::TextMetrics tm = gdiFont->Metrics();
  double ascent = tm.ascent > 0 ? tm.ascent : 1;
  double h = item.font->height == 0 ? 12 : item.font->height;
  if (h > 0) h -= tm.internalLeading;
  int height = static_cast<int>(std::min(std::fabs(h * sy_), 65535.0));
  // Measured as static text is, at the height in whole points. Upright: a
  // turned font would give the box of the turned text, and the alignment
  // below works along the text before the placement turns it.
  item.font->height = static_cast<std::int16_t>(height * 0.045);
  item.font->width = 0;
  double theta = item.font->escapement * 0.1 * 0.017453292519943295;
  item.font->escapement = item.font->orientation = 0;
  SetStaticStrWH(&item, 0);

  MfPoint ref{x, y};
  if (textAlign_ & 1) {  // TA_UPDATECP: the current position, which moves on by the width
    ref = Current();
    double perLogical = W_ / extX_;
    curX_ += item.width / (perLogical == 0 ? 1 : perLogical);
  }
  double x0 = X(ref.x), y0 = Y(ref.y), xi = x0, yi = y0;
  // The glyphs put the top of "X" at the text's y: the measured height less
  // the descent lies above the baseline, the face's ascent above that the
  // top of the cell.
  const double cap = item.height - item.descent;
  if ((textAlign_ & 24) == 24)
    yi -= cap;
  else if (textAlign_ & 8)
    yi -= item.height;
  else
    yi += (tm.descent > 0 ? item.descent * ascent / tm.descent : cap) - cap;
  if ((textAlign_ & 6) == 6)
    xi -= item.width / 2;
  else if (textAlign_ & 2)
    xi -= item.width;

  CCodeTable table;
  std::vector<std::unique_ptr<SwfShape>> glyphs;
  CFlashFontObj glyphMaker;
  for (char16_t ch : item.text) {
    if (table.HasCode(ch)) continue;
    auto glyph = std::make_unique<SwfShape>();
    std::int16_t advance = glyphMaker.GetGlyphData(*item.font, ch, true, glyph.get());
    table.put_gdata(ch, advance, glyph.get());
    glyphs.push_back(std::move(glyph));
  }
  SwfMatrix m = RotationAbout(theta, xi, yi, x0, y0);
  if (extended) {
    double k = std::fabs(sx_ / (sy_ == 0 ? 1 : sy_));
    m = ConcatMatrix(SwfMatrix::Scale(static_cast<float>(k), 1.0f), m);
  }
  TextRun run{item, height, table, glyphs, m};
  OutputText(run);
}

void MetafilePainter::OutputText(TextRun& run) {
  auto font = std::make_unique<SwfDefineFont2>();
  auto info = std::make_unique<SwfDefineFontInfo2>("Lue - " + run.item.font->faceName, font->GetCharacterID(),
                                                   SwfFontEncoding::Unicode, run.item.font->italic != 0,
                                                   run.item.font->weight > 400);
  const std::vector<CCodeTable::Entry>& entries = run.table.Entries();
  for (std::size_t i = 0; i < entries.size() && i < run.glyphs.size(); ++i) {
    font->AddGlyph(std::move(run.glyphs[i]), entries[i].code, entries[i].advance, std::nullopt);
    info->AddCode(entries[i].code);
  }
  std::uint16_t fontId = font->GetCharacterID();
  Emit(std::move(font));
  Emit(std::move(info));
  auto text = MakeText(run.item, run.height, fontId, run.table);
  std::uint16_t textId = text->GetCharacterID();
  Emit(std::move(text));
  Place(textId, false, 0, run.matrix);
}

/*
 * Turns text into SWF shape records by walking font outlines, first in bounds-only mode to measure
 * a box and then again to write the edges. Both passes share the one outline state, so a method
 * sets the mode and offsets before it walks and reads the box before the next walk resets it. Text
 * goes from Create through GetTextObj to BoundsWalk and DrawText; a single glyph goes from
 * GetGlyphData through GlyphBoundsWalk to the same character walk. RecordTarget receives the calls
 * of the walk and appends the records to a text shape or a glyph.
 */
#include "converter/fonts/CFlashFontObj.h"

#include <cmath>
#include <vector>

#include "converter/base/WException.h"
#include "converter/swf/SwfShapeRecords.h"
#include "converter/swf/SwfShapeTags.h"

namespace gdi = platform::gdi;

namespace {

constexpr double kCapHeightOfAscent = 0.74301369863;
constexpr double kRadiansPerTenthDegree = 0.0017453292519943296;
// The sign matters: GDI takes a negative height as the em height and a positive one as the cell
// height.
constexpr int kGlyphHeight = -1024;  // glyphs are outlined at an em of 1024
constexpr std::size_t kMaxTextLength = 1 << 20;

// The character codes of a NUL-terminated text; 8-bit bytes are codes 0-255.
std::vector<std::uint16_t> Codes(const void* text, bool wide) {
  std::vector<std::uint16_t> out;
  // A null text gives the same empty list as an empty text, so callers handle one case only.
  if (!text) return out;
  if (wide) {
    for (auto* p = static_cast<const char16_t*>(text); *p && out.size() < kMaxTextLength; ++p)
      out.push_back(*p);
  } else {
    for (auto* p = static_cast<const unsigned char*>(text); *p && out.size() < kMaxTextLength; ++p)
      out.push_back(*p);
  }
  return out;
}

WException Failure(const char* message, const char* location) { return WException(message, "", location, 2); }

// The drawing context of one operation; the font is deselected and freed
// on every path out.
struct FontSession {
  gdi::DeviceContext dc;
  gdi::Font* previous = nullptr;
  std::unique_ptr<gdi::Font> font;
  FontSession(FontSpec& spec, int height, std::uint16_t code) {
    font = CreateFontForCharacter(spec, height, code, dc, previous, true);
    if (!font) throw WException("No font can be made for " + spec.faceName, "", "CreateFontForCharacter", 0);
  }
  // GDI requires a font to be out of the context before it is deleted. This body runs before the
  // members are destroyed, and they go in reverse order: the font first, the context last.
  ~FontSession() { dc.SelectFont(previous); }
  FontSession(const FontSession&) = delete;
  FontSession& operator=(const FontSession&) = delete;
};

struct Widths {
  gdi::AbcWidth table[256];
};

void ReadTable(const gdi::Font& font, Widths& w, const char* message, const char* location) {
  if (!font.CharAbcWidths(0, 255, w.table)) throw Failure(message, location);
}

// Narrow codes are looked up in the table, which the caller must have filled with ReadTable. Wide
// codes ask the font one at a time and never touch the table.
int AdvanceOf(const gdi::Font& font, const Widths& w, std::uint16_t code, bool wide, const char* message,
              const char* location) {
  if (!wide) return w.table[code & 0xFF].Advance();
  gdi::AbcWidth abc;
  if (!font.CharAbcWidths(code, code, &abc)) throw Failure(message, location);
  return abc.Advance();
}

// Widens the box by the outline of "X" and so is meant for bounds-only mode, as it passes no
// target. A missing outline is an error only when the caller gives a message.
void WalkX(const gdi::Font& font, const char* message, const char* location) {
  if (!font.SharedGlyphOutline('X')) {
    if (message) throw Failure(message, location);
    return;
  }
  WalkCharacterOutline(font, 'X', nullptr);
}

// These overloads hide the different method names of the two shape types, so that RecordTarget
// needs one template only.
void AddTo(SwfDefineShape3* shape, std::unique_ptr<SwfShapeRecord> r) { shape->AddShapeRecord(std::move(r)); }
void AddTo(SwfShape* glyph, std::unique_ptr<SwfShapeRecord> r) { glyph->AddRecord(std::move(r)); }

// Records into a DefineShape3 (text shapes) or a SHAPE (glyphs); a null
// target takes nothing.
template <class Shape>
class RecordTarget : public OutlineTarget {
public:
  explicit RecordTarget(Shape* shape) : shape_(shape) {}
  // Without styles the record is a bare move-to. In SWF the selected styles stay in force until
  // changed, so later contours keep the fill chosen by the first.
  void StyleChange(bool withStyles, bool hasLine, int lineStyle, int x, int y) override {
    Add(std::make_unique<SwfStyleChangeRecord>(withStyles && hasLine, withStyles, false, true, x, y, 0,
                                               withStyles ? 1 : 0, withStyles && hasLine ? lineStyle : 0));
  }
  void StraightEdge(int dx, int dy) override { Add(std::make_unique<SwfStraightEdge>(dx, dy)); }
  void CurvedEdge(int cdx, int cdy, int adx, int ady) override {
    Add(std::make_unique<SwfCurvedEdge>(cdx, cdy, adx, ady));
  }

private:
  void Add(std::unique_ptr<SwfShapeRecord> r) {
    if (shape_) AddTo(shape_, std::move(r));
  }
  Shape* shape_;
};
using ShapeTarget = RecordTarget<SwfDefineShape3>;
using GlyphTarget = RecordTarget<SwfShape>;

// A new target is made for each call. That works because the target holds nothing but the shape
// pointer; the pen that links one edge to the next lives in the outline state.
template <class Target, class Shape, class Fn>
void Sink(const char* name, Shape* shape, Fn fn) {
  Guarded(name, [&] {
    Target t(shape);
    fn(&t);
  });
}

}  // namespace

void NewShape(SwfDefineShape3* s, int x, int y) {
  Sink<ShapeTarget>("NewShape", s, [&](auto* t) { OutlineNew(t, x, y); });
}
void ChangeShapes(SwfDefineShape3* s, int x, int y) {
  Sink<ShapeTarget>("ChangeShapes", s, [&](auto* t) { OutlineChange(t, x, y); });
}
void AddLine(SwfDefineShape3* s, int x, int y) {
  Sink<ShapeTarget>("AddLine", s, [&](auto* t) { OutlineLine(t, x, y); });
}
void AddCurve(SwfDefineShape3* s, int cx, int cy, int ex, int ey) {
  Sink<ShapeTarget>("AddCurve", s, [&](auto* t) { OutlineCurve(t, cx, cy, ex, ey); });
}
void CloseShape(SwfDefineShape3* s, int x, int y) {
  Sink<ShapeTarget>("CloseShape", s, [&](auto* t) { OutlineClose(t, x, y); });
}
void NewGlyph(SwfShape* s, int x, int y) {
  Sink<GlyphTarget>("NewGlyph", s, [&](auto* t) { OutlineNew(t, x, y); });
}
void ChangeGlyph(SwfShape* s, int x, int y) {
  Sink<GlyphTarget>("ChangeGlyph", s, [&](auto* t) { OutlineChange(t, x, y); });
}
void AddGlyphLine(SwfShape* s, int x, int y) {
  Sink<GlyphTarget>("AddGlyphLine", s, [&](auto* t) { OutlineLine(t, x, y); });
}
void AddGlyphCurve(SwfShape* s, int cx, int cy, int ex, int ey) {
  Sink<GlyphTarget>("AddGlyphCurve", s, [&](auto* t) { OutlineCurve(t, cx, cy, ex, ey); });
}
void CloseGlyph(SwfShape* s, int x, int y) {
  Sink<GlyphTarget>("CloseGlyph", s, [&](auto* t) { OutlineClose(t, x, y); });
}

CFlashFontObj::CFlashFontObj() = default;
CFlashFontObj::~CFlashFontObj() = default;

// Leaves object_ null, so GetObject returns null until the next Create.
std::unique_ptr<SwfDefineShape3> CFlashFontObj::ReleaseObject() { return std::move(object_); }

float CFlashFontObj::OutlineScale(int height) {
  int h = std::abs(height);
  // Small text is outlined enlarged because the walk drops the fraction of each coordinate. A
  // height of -20 gives 51.2; heights of 0, 1024 and above give 1.
  return h > 0 && h < 1024 ? 1024.0f / static_cast<float>(h) : 1.0f;
}

// The box of a text at a height, with total advance and cap height.
void CFlashFontObj::BoundsWalk(FontSpec& spec, int height, const void* text, bool wide, const char* loc) {
  OutlineState& s = GetOutlineState();
  s.boundsOnly = true, s.reset = true, s.offsetX = 0, s.offsetY = 0;
  std::vector<std::uint16_t> codes = Codes(text, wide);
  // The first character alone decides whether the fallback font is used. Empty text passes 0,
  // which counts as covered and so keeps the requested face.
  FontSession fs(spec, height, codes.empty() ? 0 : codes[0]);
  const gdi::Font& font = *fs.font;
  Widths w;
  ReadTable(font, w, "Error, Line 340", loc);
  // The X goes into the box before any character of the text, so an empty text is measured as an
  // X.
  WalkX(font, "Error, Line 351", loc);
  if (!wide) ReadTable(font, w, "Error, Line 472", loc);
  capHeight_ = font.Metrics().ascent * kCapHeightOfAscent;
  // Cleared first, so a failure inside the loop leaves 0 and not the advance of an earlier text.
  totalAdvance_ = 0;
  double angle = spec.escapement * kRadiansPerTenthDegree;
  std::uint32_t total = 0;
  int previous = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) {
      previous = AdvanceOf(font, w, codes[i - 1], wide, "Error, Line 495", loc);
      // The sinks add these offsets to each point, which places a character after the ones before
      // it. With an escapement of 900 (a quarter turn), an advance of 600 adds 0 to x and 600 to
      // y. Both parts are truncated to whole units at each step.
      s.offsetX += static_cast<int>(previous * std::cos(angle));
      s.offsetY += static_cast<int>(previous * std::sin(angle));
      UpdateOutlineBounds(s.offsetX, s.offsetY);
    }
    total += static_cast<std::uint32_t>(AdvanceOf(font, w, codes[i], wide, "Error, Line 507", loc));
    UpdateOutlineBounds(s.offsetX + static_cast<int>(previous * std::cos(angle)),
                        s.offsetY + static_cast<int>(previous * std::sin(angle)));
    WalkCharacterOutline(font, codes[i], nullptr);
  }
  totalAdvance_ = total;
}

void CFlashFontObj::GetTextBounds(FontSpec& spec, const void* text, const SwfColor*, bool wide) {
  Guarded("CFlashFontObj::GetTextBounds",
          [&] { BoundsWalk(spec, spec.height, text, wide, "CFlashFontObj::GetTextBounds"); });
}

void CFlashFontObj::GlyphBoundsWalk(FontSpec& spec, std::uint16_t code, bool wide) {
  const char* loc = "CFlashFontObj::GetGlyphBounds";
  OutlineState& s = GetOutlineState();
  s.boundsOnly = true, s.reset = true, s.offsetX = 0, s.offsetY = 0;
  FontSession fs(spec, kGlyphHeight, code);
  const gdi::Font& font = *fs.font;
  Widths w;
  ReadTable(font, w, "Function 'GetCharABCWidths' failed 1!", loc);
  WalkX(font, nullptr, loc);
  // Must be read between the two walks: here the box holds only the X, and the character widens it
  // further down.
  capHeight_ = s.maxY - s.minY;
  if (!wide) ReadTable(font, w, "Function 'GetCharABCWidths' failed 2", loc);
  int advance = AdvanceOf(font, w, code, wide, "Error in function 'GetCharABCWidthsW' 3", loc);
  AdvanceOf(font, w, code, wide, "Function 'GetCharABCWidths' failed 4", loc);
  totalAdvance_ = static_cast<std::uint32_t>(advance);
  // Puts the origin in the box, so that a character without an outline, such as a space, still
  // counts with its starting point.
  UpdateOutlineBounds(s.offsetX, s.offsetY);
  WalkCharacterOutline(font, code, nullptr);
}

void CFlashFontObj::GetGlyphBounds(FontSpec& spec, std::uint16_t code, bool wide) {
  Guarded("CFlashFontObj::GetGlyphBounds", [&] { GlyphBoundsWalk(spec, code, wide); });
}

namespace {

// The text shape with its fill (index 1), the line style when asked for,
// and its styles finished.
std::unique_ptr<SwfDefineShape3> MakeTextShape(const SwfRect& bounds, const SwfColor& fill,
                                               const SwfColor* line) {
  auto shape = std::make_unique<SwfDefineShape3>(bounds);
  SwfColor fillColour = fill;
  // DefineShape3 stores colours as RGBA, so the alpha byte has to be written with them.
  fillColour.writeAlpha = true;
  shape->AddSolidFill(fillColour);
  if (line) {
    SwfColor lineColour = *line;
    lineColour.writeAlpha = true;
    // OutlineNew reads this index from the shared state, so the shape must be made before the
    // first character is drawn.
    GetOutlineState().lineStyle = static_cast<int>(shape->AddLineStyle(1, lineColour));
  }
  shape->FinishStyles();
  return shape;
}

}  // namespace

std::unique_ptr<SwfDefineShape3> CFlashFontObj::GetTextObj(FontSpec& spec, const void* text,
                                                           const SwfColor& fill, bool wide,
                                                           const SwfColor* line) {
  const char* loc = "CFlashFontObj::GetTextObj";
  return Guarded(loc, [&] {
    OutlineState& s = GetOutlineState();
    s.lineFlag = line != nullptr;
    float scale = OutlineScale(spec.height);
    // The box is measured with the font the outlines come from, so that the
    // top of the "X" lands on y = 0 whatever the scale.
    int height = static_cast<int>(spec.height * scale);
    BoundsWalk(spec, height, "X", false, loc);
    // Box y is negated, so an X rising 733 units gives a top of -733. It has to be saved here, as
    // the next BoundsWalk starts a new box.
    int top = s.minY;
    BoundsWalk(spec, height, text, wide, loc);
    // The box is brought back to the requested size, while the edges stay at the outline height.
    // For a measured width of 1100 at scale 51.2, (1100 + 20) / 51.2 is 21.875, cut to 21.
    int W = static_cast<int>((s.maxX - s.minX + 20) * (1.0f / scale));
    int H = static_cast<int>((s.maxY - s.minY + 20) * (1.0f / scale));
    // Leaves bounds-only mode; otherwise DrawText would add no edges. With top -733 as y offset,
    // the X's top at 733 lands on 0 and the baseline is written as 733.
    s.boundsOnly = false, s.offsetX = 0, s.offsetY = top;
    auto shape = MakeTextShape(swap_ ? SwfRect(0, 0, H, W) : SwfRect(0, 0, W, H), fill, line);
    DrawText(spec, height, text, wide, *shape);
    return shape;
  });
}

// Draws each character into the shape, moving by the advances; the total
// advance becomes the text's advance at the outline height.
void CFlashFontObj::DrawText(FontSpec& spec, int height, const void* text, bool wide,
                             SwfDefineShape3& shape) {
  const char* loc = "CFlashFontObj::GetTextObj";
  OutlineState& s = GetOutlineState();
  std::vector<std::uint16_t> codes = Codes(text, wide);
  FontSession fs(spec, height, codes.empty() ? 0 : codes[0]);
  const gdi::Font& font = *fs.font;
  Widths w;
  // Wide text needs no table, as AdvanceOf then queries each code.
  if (!wide) ReadTable(font, w, "Error, Line 922", loc);
  double angle = spec.escapement * kRadiansPerTenthDegree;
  std::uint32_t total = 0;
  bool walked = false;
  ShapeTarget target(&shape);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) {
      int previous = AdvanceOf(font, w, codes[i - 1], wide, "Error, Line 977", loc);
      s.offsetX += static_cast<int>(previous * std::cos(angle));
      s.offsetY += static_cast<int>(previous * std::sin(angle));
    }
    total += static_cast<std::uint32_t>(AdvanceOf(font, w, codes[i], wide, "Error, Line 989", loc));
    // The walk stands left of the || on purpose: with the operands swapped, drawing would stop
    // after the first character that has an outline.
    walked = WalkCharacterOutline(font, codes[i], &target) || walked;
  }
  totalAdvance_ = total;
  // Empty text or text of spaces adds no contour; this gives the shape one style change before its
  // end record.
  if (!walked) NewShape(&shape, 0, 0);
  shape.AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
}

void CFlashFontObj::Create(const void* text, FontSpec& spec, const SwfColor& fill, bool wide,
                           const SwfColor* line) {
  Guarded("CFlashFontObj::Create", [&] {
    // Set before the shape is built: if GetTextObj throws, the height is already the new one while
    // object_ still holds the earlier shape.
    fontHeight_ = spec.height;
    object_ = GetTextObj(spec, text, fill, wide, line);
  });
}

std::int16_t CFlashFontObj::GetGlyphData(FontSpec& spec, std::uint16_t code, bool wide, SwfShape* glyph) {
  const char* loc = "CFlashFontObj::GetGlyphData";
  return Guarded(loc, [&]() -> std::int16_t {
    // Measures the X first, for the same reason as in GetTextObj: its top becomes the y offset
    // that moves cap height to y = 0. The second walk then starts a new box for the character
    // itself.
    GlyphBoundsWalk(spec, 'X', false);
    OutlineState& s = GetOutlineState();
    int top = s.minY;
    totalAdvance_ = 0;
    GlyphBoundsWalk(spec, code, wide);
    s.boundsOnly = false, s.offsetX = 0, s.offsetY = top;
    FontSession fs(spec, kGlyphHeight, code);
    const gdi::Font& font = *fs.font;
    Widths w;
    int advance = 0;
    if (wide) {
      gdi::AbcWidth abc;
      if (!font.CharAbcWidths(code, code, &abc)) throw Failure("Error, Line 1652", loc);
      advance = abc.Advance();
    } else {
      ReadTable(font, w, "Error, Line 1639", loc);
      advance = w.table[code & 0xFF].Advance();
    }
    totalAdvance_ += advance;
    GlyphTarget target(glyph);
    bool walked = code != 32 && WalkCharacterOutline(font, code, &target);
    // A space or a missing outline still yields a valid glyph: one move-to with the fill, then the
    // end record. A null glyph is accepted here, because the target drops its records.
    if (!walked) NewGlyph(glyph, 0, 0);
    if (glyph) glyph->AddRecord(std::make_unique<SwfEndShapeRecord>());
    return static_cast<std::int16_t>(advance);
  });
}

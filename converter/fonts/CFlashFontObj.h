#pragma once
// Text drawn with the outlines of installed fonts: a filled shape that shows
// a whole text, and single glyph shapes with their advances for the fonts
// embedded in movies. Also the test whether a font covers a character and the
// making of a font with the "Arial Unicode MS" fallback.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "converter/fonts/FontSpec.h"
#include "platform/gdi/Font.h"

class SwfDefineShape3;
class SwfShape;
class SwfTag;
struct SwfColor;

// The one outline state shared by the outline sinks and the font object
// (the converter works on one thread; outline operations never nest).
struct OutlineState {
  bool boundsOnly = false;                     // the sinks only widen the box
  bool reset = false;                          // the next box point sets all four sides
  int minX = 0, maxX = 0, minY = 0, maxY = 0;  // y stored negated (SWF orientation)
  int penX = 0, penY = 0;                      // outline units, y up, offset included
  int offsetX = 0, offsetY = 0;
  bool lineFlag = false;  // the first contour of a character selects the line style
  int lineStyle = 0;
};
OutlineState& GetOutlineState();

// Widens the box by one point (y is negated here).
void UpdateOutlineBounds(int x, int y);

// Where the sinks put their records. The text-shape sinks write into a
// SwfDefineShape3, the glyph sinks into a SwfShape; in bounds-only mode the
// target may be absent.
class OutlineTarget {
public:
  virtual ~OutlineTarget() = default;
  // A style change: the move-to alone, or with fill style 1 (and the line
  // style when hasLine).
  virtual void StyleChange(bool withStyles, bool hasLine, int lineStyle, int moveX, int moveY) = 0;
  virtual void StraightEdge(int dx, int dy) = 0;
  virtual void CurvedEdge(int controlDx, int controlDy, int anchorDx, int anchorDy) = 0;
};

// The five sink rules, shared by both families.
void OutlineNew(OutlineTarget* target, int x, int y);
void OutlineChange(OutlineTarget* target, int x, int y);
void OutlineLine(OutlineTarget* target, int x, int y);
void OutlineCurve(OutlineTarget* target, int cx, int cy, int ex, int ey);
void OutlineClose(OutlineTarget* target, int sx, int sy);

// Text-shape sinks and glyph sinks.
void NewShape(SwfDefineShape3* shape, int x, int y);
void ChangeShapes(SwfDefineShape3* shape, int x, int y);
void AddLine(SwfDefineShape3* shape, int x, int y);
void AddCurve(SwfDefineShape3* shape, int cx, int cy, int ex, int ey);
void CloseShape(SwfDefineShape3* shape, int sx, int sy);
void NewGlyph(SwfShape* glyph, int x, int y);
void ChangeGlyph(SwfShape* glyph, int x, int y);
void AddGlyphLine(SwfShape* glyph, int x, int y);
void AddGlyphCurve(SwfShape* glyph, int cx, int cy, int ex, int ey);
void CloseGlyph(SwfShape* glyph, int sx, int sy);

// Walks the outline of one character into the target (the first contour
// through the New rule, the others through Change); false when the font
// gives no outline (the character adds no contour).
bool WalkCharacterOutline(const platform::gdi::Font& font, std::uint32_t code, OutlineTarget* target);

// Coverage through the font's cmap table. The code may be replaced (a
// symbol font keeps its characters at 0xF000 and above).
bool CmapCoversCharacter(platform::gdi::DeviceContext& dc, std::uint16_t& code);
// The same test on the bytes of a cmap table.
bool CmapTableCovers(std::span<const std::uint8_t> cmap, std::uint16_t& code);
// A font for the description at the height, selected into dc; with fallback
// a font that lacks the code gives way to "Arial Unicode MS". The object
// selected before is returned in previous. Null when there is none.
std::unique_ptr<platform::gdi::Font> CreateFontForCharacter(FontSpec& spec, int height, std::uint16_t code,
                                                            platform::gdi::DeviceContext& dc,
                                                            platform::gdi::Font*& previous, bool fallback);
// Whether the described font itself covers the code (no fallback).
bool FontCoversText(FontSpec& spec, std::uint16_t code);

class CFlashFontObj {
public:
  CFlashFontObj();
  virtual ~CFlashFontObj();
  CFlashFontObj(const CFlashFontObj&) = delete;
  CFlashFontObj& operator=(const CFlashFontObj&) = delete;

  // Keeps the font height and makes the owned object the text's shape.
  void Create(const void* text, FontSpec& spec, const SwfColor& fill, bool wide, const SwfColor* line);
  // The shape (owned by the caller) that draws the text.
  std::unique_ptr<SwfDefineShape3> GetTextObj(FontSpec& spec, const void* text, const SwfColor& fill,
                                              bool wide, const SwfColor* line);
  // Leaves the text's box in the outline state, sets total advance and cap
  // height. The colour is not used.
  void GetTextBounds(FontSpec& spec, const void* text, const SwfColor* colour, bool wide);
  // The same for one character at an em of 1024.
  void GetGlyphBounds(FontSpec& spec, std::uint16_t code, bool wide);
  // Appends the character's outline (em 1024) to an empty glyph shape and
  // returns its advance.
  std::int16_t GetGlyphData(FontSpec& spec, std::uint16_t code, bool wide, SwfShape* glyph);

  SwfDefineShape3* GetObject() const { return object_.get(); }
  std::unique_ptr<SwfDefineShape3> ReleaseObject();
  std::int16_t GetFontHeight() const { return fontHeight_; }
  double GetTotalAdvance() const { return totalAdvance_; }
  double GetCapHeight() const { return capHeight_; }
  // Rotated text: the bounds rectangle of a text shape is turned.
  void SetSwap(bool on) { swap_ = on ? 1 : 0; }
  std::uint8_t GetSwap() const { return swap_; }

  // 1024 / |height| for small fonts, else 1 (single precision).
  static float OutlineScale(int height);

private:
  void BoundsWalk(FontSpec& spec, int height, const void* text, bool wide, const char* location);
  void GlyphBoundsWalk(FontSpec& spec, std::uint16_t code, bool wide);
  void DrawText(FontSpec& spec, int height, const void* text, bool wide, SwfDefineShape3& shape);

  std::unique_ptr<SwfDefineShape3> object_;
  std::int16_t fontHeight_ = 0;
  double totalAdvance_ = 0;
  double capHeight_ = 0;
  std::uint8_t swap_ = 0;
};

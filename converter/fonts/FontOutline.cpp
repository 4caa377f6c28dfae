// The outline sinks and the outline walk of one character, the cmap coverage
// test and font creation with the wide-coverage fallback.
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "converter/fonts/CFlashFontObj.h"
#include "shared/TextConversion.h"

namespace gdi = platform::gdi;

// One state serves the whole process and keeps its values between operations, so mode, offsets and
// reset must be set again before each walk.
OutlineState& GetOutlineState() {
  static OutlineState state;
  return state;
}

void UpdateOutlineBounds(int x, int y) {
  OutlineState& s = GetOutlineState();
  int ny = -y;
  // The first point replaces the old box, which keeps 0 or stale values out of it. Points (10,
  // 700) and then (50, -20) give x from 10 to 50 and y from -700 to 20.
  if (s.reset) {
    s.minX = s.maxX = x;
    s.minY = s.maxY = ny;
    s.reset = false;
    return;
  }
  if (x < s.minX) s.minX = x;
  if (x > s.maxX) s.maxX = x;
  if (ny < s.minY) s.minY = ny;
  if (ny > s.maxY) s.maxY = ny;
}

namespace {

void SetPen(int x, int y) {
  GetOutlineState().penX = x;
  GetOutlineState().penY = y;
}

}  // namespace

// Starts the first contour of a character. The move-to is absolute, unlike the edges, and is the
// place where fill and line style are selected.
void OutlineNew(OutlineTarget* target, int x, int y) {
  OutlineState& s = GetOutlineState();
  x += s.offsetX, y += s.offsetY;
  if (s.boundsOnly)
    UpdateOutlineBounds(x, y);
  else if (target)
    target->StyleChange(true, s.lineFlag, s.lineStyle, x, -y);
  SetPen(x, y);
}

// Starts a further contour without styles, so the ones set by OutlineNew stay selected.
void OutlineChange(OutlineTarget* target, int x, int y) {
  OutlineState& s = GetOutlineState();
  x += s.offsetX, y += s.offsetY;
  if (s.boundsOnly)
    UpdateOutlineBounds(x, y);
  else if (target)
    target->StyleChange(false, false, 0, x, -y);
  SetPen(x, y);
}

void OutlineLine(OutlineTarget* target, int x, int y) {
  OutlineState& s = GetOutlineState();
  x += s.offsetX, y += s.offsetY;
  if (s.boundsOnly) {
    UpdateOutlineBounds(x, y);
  } else if (target) {
    // Edges are relative to the pen, and y is flipped by swapping the operands. From pen (100,
    // 200) to (100, 260) the edge is (0, -60).
    int dx = x - s.penX, dy = s.penY - y;
    if (dx == 0 && dy == 0) dx = 1;  // never an empty edge
    target->StraightEdge(dx, dy);
  }
  SetPen(x, y);
}

void OutlineCurve(OutlineTarget* target, int cx, int cy, int ex, int ey) {
  OutlineState& s = GetOutlineState();
  cx += s.offsetX, cy += s.offsetY, ex += s.offsetX, ey += s.offsetY;
  if (s.boundsOnly) {
    // A quadratic curve stays within the triangle of its start, control and end points, so adding
    // the control point guarantees that the box holds the curve, though it may be larger than
    // needed.
    UpdateOutlineBounds(ex, ey);
    UpdateOutlineBounds(cx, cy);
  } else if (target) {
    // The control point is relative to the pen and the anchor relative to the control point, as
    // SWF expects. Pen (0, 0), control (10, 20) and end (30, 20) give (10, -20) and (20, 0). A
    // part that would be zero in both directions is moved by -1 in x.
    int cdx = cx - s.penX, cdy = s.penY - cy;
    int adx = ex - cx, ady = cy - ey;
    if (cx == s.penX && cy == s.penY) cdx -= 1;
    if (ex == cx && ey == cy) adx -= 1;
    target->CurvedEdge(cdx, cdy, adx, ady);
  }
  SetPen(ex, ey);
}

void OutlineClose(OutlineTarget* target, int sx, int sy) {
  OutlineState& s = GetOutlineState();
  sx += s.offsetX, sy += s.offsetY;
  // Draws the closing edge only if the contour did not end on its start. Bounds mode needs nothing
  // here, since the start point is already in the box.
  if (!s.boundsOnly && target && !(sx == s.penX && sy == s.penY))
    target->StraightEdge(sx - s.penX, s.penY - sy);
  SetPen(sx, sy);
}

bool WalkCharacterOutline(const gdi::Font& font, std::uint32_t code, OutlineTarget* target) {
  if (code == 32) return false;
  const auto outline = font.SharedGlyphOutline(code);
  if (!outline || outline->empty()) return false;
  const std::vector<gdi::OutlinePolygon>& polygons = *outline;
  // The shift rounds down, not toward zero: 1.5 becomes 1 and -0.5 becomes -1.
  auto ip = [](std::int32_t v) { return v >> 16; };  // integer part of a 16.16 value
  bool first = true;
  for (const auto& poly : polygons) {
    int sx = ip(poly.start.x), sy = ip(poly.start.y);
    if (first)
      OutlineNew(target, sx, sy);
    else
      OutlineChange(target, sx, sy);
    first = false;
    for (const auto& curve : poly.curves) {
      const auto& p = curve.points;
      if (curve.type == gdi::CurveType::Line) {
        for (const auto& pt : p) OutlineLine(target, ip(pt.x), ip(pt.y));
        continue;
      }
      // Points of a spline are control points except the last, with an implied end halfway between
      // two neighbouring controls. Controls (10, 20) and (30, 20) with end (40, 0) give two
      // curves: one ending at (20, 20), the other at (40, 0).
      for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        int cx = ip(p[i].x), cy = ip(p[i].y);
        int nx = ip(p[i + 1].x), ny = ip(p[i + 1].y);
        if (i + 2 < p.size())
          OutlineCurve(target, cx, cy, (cx + nx) / 2, (cy + ny) / 2);
        else
          OutlineCurve(target, cx, cy, nx, ny);
      }
    }
    OutlineClose(target, sx, sy);
  }
  return true;
}

namespace {

// Big-endian reads over the table; reads past its end give zeros.
struct BeReader {
  std::span<const std::uint8_t> d;
  std::size_t pos = 0;
  // The position moves on even past the end, so a truncated table reads as zeros and no read
  // leaves the span.
  std::uint32_t U8() { return pos < d.size() ? d[pos++] : (pos++, 0u); }
  std::uint16_t U16() { return static_cast<std::uint16_t>((U8() << 8) | U8()); }
  std::uint32_t U32() { return (std::uint32_t{U16()} << 16) | U16(); }
};

// NotFormat4 is kept apart from NotCovered because the callers treat a subtable they cannot read
// as covering the code.
enum class SegmentTest { NotFormat4, Covered, NotCovered };

SegmentTest InSegments(std::span<const std::uint8_t> table, std::uint32_t offset, std::uint16_t code) {
  BeReader r{table, offset};
  if (r.U16() != 4) return SegmentTest::NotFormat4;
  r.U16(), r.U16();  // length, language
  // The table stores twice the segment count, so 6 means 3 segments.
  int segCount = r.U16() / 2;
  r.U16(), r.U16(), r.U16();  // searchRange, entrySelector, rangeShift
  std::vector<std::uint16_t> ends(segCount);
  for (auto& e : ends) e = r.U16();
  r.U16();  // reserved pad
  // All end codes come before the start codes, hence the stored list. With segments 32-126 and
  // 160-255, code 65 is covered and 130 is not. Only the ranges count; the glyph a code maps to is
  // not looked at.
  for (int i = 0; i < segCount; ++i)
    if (std::uint16_t start = r.U16(); start <= code && code <= ends[i]) return SegmentTest::Covered;
  return SegmentTest::NotCovered;
}

}  // namespace

bool CmapCoversCharacter(gdi::DeviceContext& dc, std::uint16_t& code) {
  // Whatever cannot be tested counts as covered: code 0, no selected font, or no cmap. The caller
  // then keeps its font and does not fall back.
  if (code == 0) return true;
  gdi::Font* font = dc.SelectedFont();
  if (!font) return true;
  auto cmap = font->SharedFontData("cmap");
  if (!cmap) return true;
  // The answer of each table for each code, for the run: texts ask for the
  // same few faces and characters again and again. The table stays loaded
  // with its face, so its address names it.
  struct Answer {
    bool covered;
    std::uint16_t code;
  };
  static std::map<std::pair<const std::vector<std::uint8_t>*, std::uint16_t>, Answer> answers;
  static std::mutex lock;
  // Held while the answer is computed too, so no other thread can find an entry that is still
  // being filled.
  std::lock_guard<std::mutex> hold(lock);
  auto [it, made] = answers.try_emplace({cmap.get(), code});
  if (made) {
    std::uint16_t replaced = code;
    it->second.covered = CmapTableCovers(*cmap, replaced);
    it->second.code = replaced;
  }
  // The replacement is stored with the answer, so a repeated question changes the caller's code
  // just as the first one did.
  code = it->second.code;
  return it->second.covered;
}

bool CmapTableCovers(std::span<const std::uint8_t> table, std::uint16_t& code) {
  if (code == 0) return true;
  std::span<const std::uint8_t>* cmap = &table;
  BeReader r{*cmap};
  r.U16();  // version
  int tables = r.U16();
  std::optional<std::uint32_t> unicode, symbol;
  for (int i = 0; i < tables; ++i) {
    std::uint16_t platform = r.U16(), encoding = r.U16();
    std::uint32_t offset = r.U32();
    if (platform == 3 && encoding == 1) unicode = offset;
    if (platform == 3 && encoding == 0) symbol = offset;
  }
  // The Unicode subtable (platform 3, encoding 1) decides alone when present; the symbol subtable
  // is tried only without it.
  if (unicode) return InSegments(*cmap, *unicode, code) != SegmentTest::NotCovered;
  if (!symbol) return true;
  SegmentTest t = InSegments(*cmap, *symbol, code);
  if (t != SegmentTest::NotCovered) return true;
  // The plain code was not found, so its symbol-range twin is tried: 0x41 becomes 0xF041. The
  // caller's code changes only if that one is covered.
  std::uint16_t high = static_cast<std::uint16_t>(code | 0xF000);
  if (InSegments(*cmap, *symbol, high) != SegmentTest::Covered) return false;
  code = high;
  return true;
}

namespace {

gdi::LogFont ToLogFont(const FontSpec& spec, int height, const std::u16string& wideFace,
                       const std::string& face) {
  gdi::LogFont lf;
  lf.height = height;
  lf.width = spec.width;
  lf.escapement = spec.escapement;
  lf.orientation = spec.orientation;
  lf.weight = spec.weight;
  lf.italic = spec.italic != 0;
  lf.underline = spec.underline != 0;
  lf.strikeOut = spec.strikeOut != 0;
  lf.charSet = spec.charSet;
  lf.outPrecision = spec.outPrecision;
  lf.clipPrecision = spec.clipPrecision;
  lf.quality = spec.quality;
  lf.pitchAndFamily = spec.pitchAndFamily;
  // The wide name wins; the narrow one is converted only when the wide one is empty.
  lf.faceName = !wideFace.empty() ? wideFace : AnsiToWide(face);
  return lf;
}

}  // namespace

std::unique_ptr<gdi::Font> CreateFontForCharacter(FontSpec& spec, int height, std::uint16_t code,
                                                  gdi::DeviceContext& dc, gdi::Font*& previous,
                                                  bool fallback) {
  // Written into the caller's description, so the change outlasts the call.
  spec.outPrecision = 7;  // TrueType only
  std::u16string wideFace = spec.faceNameW;
  std::string face = spec.faceName;
  // Runs at most twice: with the requested face, then with the fallback, which is accepted even if
  // it lacks the code.
  for (int attempt = 0;; ++attempt) {
    auto font = gdi::Font::Create(ToLogFont(spec, height, wideFace, face));
    if (!font) return nullptr;
    previous = dc.SelectFont(font.get());
    // A copy takes the possible symbol replacement, which is not reported to the caller.
    std::uint16_t probe = code;
    if (CmapCoversCharacter(dc, probe) || attempt > 0) return font;
    // Needed before the rejected font is freed at the end of this pass, and so that the next
    // SelectFont returns the caller's original object as previous.
    dc.SelectFont(previous);
    if (!fallback) return nullptr;
    wideFace = u"Arial Unicode MS";
    face = "Arial Unicode MS";
  }
}

bool FontCoversText(FontSpec& spec, std::uint16_t code) {
  gdi::DeviceContext dc;
  gdi::Font* previous = nullptr;
  auto font = CreateFontForCharacter(spec, spec.height, code, dc, previous, false);
  // With no fallback allowed, null means that the font could not be made or lacks the code; the
  // context then has its old font back.
  if (!font) return false;
  bool covered = CmapCoversCharacter(dc, code);
  // The font is destroyed before the context on return, so it must be deselected first.
  dc.SelectFont(previous);
  return covered;
}

/*
 * Keeps one face's glyphs in font units, its scaled outlines and its raw tables. Get reads a glyph
 * through FreeType on first request, Abc scales that entry into pixel widths, and callers hand the
 * outlines they build from it to KeepOutline. Failures are kept like results, so a bad glyph is
 * not loaded again. Glyphs are keyed by index alone, so a cache must serve a single face.
 */
#include "platform/gdi/GlyphCache.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

namespace platform::gdi {

namespace {

// Cubic segments (fonts with PostScript outlines) become one quadratic each.
std::vector<UnscaledPoint> ContourPoints(const FT_Outline& o, int first, int last) {
  std::vector<UnscaledPoint> pts;
  pts.reserve(static_cast<std::size_t>(last - first + 1));
  for (int i = first; i <= last; ++i) {
    int tag = FT_CURVE_TAG(o.tags[i]);
    double x = o.points[i].x, y = o.points[i].y;
    if (tag == FT_CURVE_TAG_CUBIC && i + 1 <= last && FT_CURVE_TAG(o.tags[i + 1]) == FT_CURVE_TAG_CUBIC) {
      const FT_Vector& prev = o.points[i == first ? last : i - 1];
      const FT_Vector& c2 = o.points[i + 1];
      const FT_Vector& end = o.points[i + 2 <= last ? i + 2 : first];
      // Exact when the cubic is a raised quadratic: prev 0, controls 2 and 2 and end 0 give (3 * 4
      // - 0 - 0) / 4 = 3, the control point it was raised from.
      pts.push_back(
          {(3.0 * (x + c2.x) - prev.x - end.x) / 4.0, (3.0 * (y + c2.y) - prev.y - end.y) / 4.0, false});
      ++i;
      continue;
    }
    pts.push_back({x, y, tag == FT_CURVE_TAG_ON});
  }
  return pts;
}

void Read(FT_Face face, FT_UInt index, UnscaledGlyph& g) {
  // Unscaled outlines come without hinting and without bitmaps.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return;
  g.loaded = true;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  g.advance = m.horiAdvance, g.bearingX = m.horiBearingX, g.width = m.width;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
  g.outline = true;
  const FT_Outline& o = face->glyph->outline;
  int first = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    int last = o.contours[c];
    if (last < first || last >= o.n_points) {
      g.wellFormed = false;
      return;
    }
    if (last - first >= 1) g.contours.push_back(ContourPoints(o, first, last));
    first = last + 1;
  }
}

}  // namespace

const UnscaledGlyph& GlyphCache::Get(FT_Face face, FT_UInt index) {
  auto [it, made] = glyphs_.try_emplace(index);
  if (made) {
    ++loads_;
    Read(face, index, it->second);
  }
  return it->second;
}

bool GlyphCache::Abc(FT_Face face, FT_UInt index, double scale, AbcWidth& out) {
  const UnscaledGlyph& g = Get(face, index);
  if (!g.loaded) return false;
  int advance = static_cast<int>(std::lround(g.advance * scale));
  out.a = static_cast<int>(std::lround(g.bearingX * scale));
  out.b = static_cast<unsigned>(std::lround(g.width * scale));
  // C takes what rounding leaves, so the three add up to the rounded advance: 10.4, 1.5 and 7.5
  // pixels give 10, 2, 8 and C 0, where C rounded by itself would be 1.
  out.c = advance - out.a - static_cast<int>(out.b);
  return true;
}

// About 4 MB of points for each face: the glyphs of a deck's texts at the
// sizes they are drawn at.
constexpr std::size_t kOutlinePointBudget = 1u << 19;

// Null means nothing is kept; a pointer to a null Outline means the glyph is known to give none.
// KeepOutline may invalidate the pointer, so copy the Outline first.
GlyphCache::Outline* GlyphCache::FindOutline(FT_UInt index, double scale) {
  auto it = outlines_.find({index, scale});
  return it == outlines_.end() ? nullptr : &it->second;
}

void GlyphCache::KeepOutline(FT_UInt index, double scale, Outline outline) {
  std::size_t points = 1;
  if (outline)
    for (const OutlinePolygon& p : *outline)
      for (const OutlineCurve& c : p.curves) points += c.points.size() + 1;
  // Passing the budget drops every kept outline at once; those callers still hold live on through
  // their shared_ptr.
  if (outlinePoints_ + points > kOutlinePointBudget) outlines_.clear(), outlinePoints_ = 0;
  outlinePoints_ += points;
  outlines_[{index, scale}] = std::move(outline);
}

std::shared_ptr<const std::vector<std::uint8_t>> GlyphCache::RawTable(FT_Face face, FT_ULong tag) {
  auto [it, made] = rawTables_.try_emplace(tag);
  if (!made) return it->second;
  FT_ULong len = 0;
  // With a null buffer FreeType only reports the length. On failure the null entry made above
  // stays and answers later calls.
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &len) != 0) return nullptr;
  auto table = std::make_shared<std::vector<std::uint8_t>>(len);
  if (len && FT_Load_Sfnt_Table(face, tag, 0, table->data(), &len) != 0) return nullptr;
  it->second = std::move(table);
  return it->second;
}

}  // namespace platform::gdi

// Glyph widths and outlines, scaled from the face's glyph cache. Outlines
// come in the shape of the Windows native outline: per contour a
// start point on the curve, then line records and quadratic B-spline
// records, the contour closing back to its start.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/gdi/Font.h"
#include "platform/gdi/FaceImpl.h"

namespace platform::gdi {

namespace {

using Pt = UnscaledPoint;

PointFx Fixed(double x, double y, double s) {
  return PointFx{static_cast<std::int32_t>(std::lround(x * s * 65536.0)),
                 static_cast<std::int32_t>(std::lround(y * s * 65536.0))};
}

OutlinePolygon MakePolygon(const std::vector<Pt>& pts, double s) {
  std::size_t n = pts.size();
  std::size_t at = 0;
  while (at < n && !pts[at].on) ++at;
  Pt start;
  std::vector<Pt> walk;  // the points after the start, ending on the start
  if (at == n) {         // every point off the curve: start between the first two
    start = {(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2, true};
    for (std::size_t k = 1; k <= n; ++k) walk.push_back(pts[k % n]);
  } else {
    start = pts[at];
    for (std::size_t k = 1; k < n; ++k) walk.push_back(pts[(at + k) % n]);
  }
  walk.push_back(start);
  OutlinePolygon poly;
  poly.start = Fixed(start.x, start.y, s);
  for (std::size_t i = 0; i < walk.size();) {
    OutlineCurve curve;
    curve.type = walk[i].on ? CurveType::Line : CurveType::QSpline;
    if (walk[i].on) {
      while (i < walk.size() && walk[i].on) curve.points.push_back(Fixed(walk[i].x, walk[i].y, s)), ++i;
    } else {
      while (!walk[i].on) curve.points.push_back(Fixed(walk[i].x, walk[i].y, s)), ++i;
      curve.points.push_back(Fixed(walk[i].x, walk[i].y, s));  // the on-curve end (the walk ends on one)
      ++i;
    }
    poly.curves.push_back(std::move(curve));
  }
  // The last line back to the start is implied by closing the polygon.
  OutlineCurve& last = poly.curves.back();
  if (last.type == CurveType::Line && last.points.back() == poly.start) {
    last.points.pop_back();
    if (last.points.empty()) poly.curves.pop_back();
  }
  return poly;
}

}  // namespace

bool Font::GlyphOutline(std::uint32_t code, std::vector<OutlinePolygon>& out) const {
  std::lock_guard<std::mutex> g(face_->lock);
  out.clear();
  const UnscaledGlyph& glyph = face_->glyphs.Get(face_->face, GlyphIndex(code));
  if (!glyph.loaded || !glyph.outline) return false;
  double s = Scale();
  for (const auto& contour : glyph.contours) out.push_back(MakePolygon(contour, s));
  return glyph.wellFormed;
}

std::shared_ptr<const std::vector<OutlinePolygon>> Font::SharedGlyphOutline(std::uint32_t code) const {
  std::lock_guard<std::mutex> g(face_->lock);
  const FT_UInt index = GlyphIndex(code);
  const double s = Scale();
  if (GlyphCache::Outline* kept = face_->glyphs.FindOutline(index, s)) return *kept;
  const UnscaledGlyph& glyph = face_->glyphs.Get(face_->face, index);
  std::shared_ptr<std::vector<OutlinePolygon>> made;
  if (glyph.loaded && glyph.outline && glyph.wellFormed) {
    made = std::make_shared<std::vector<OutlinePolygon>>();
    for (const auto& contour : glyph.contours) made->push_back(MakePolygon(contour, s));
  }
  face_->glyphs.KeepOutline(index, s, made);
  return made;
}

bool Font::CharAbcWidths(std::uint32_t first, std::uint32_t last, AbcWidth* out) const {
  if (last < first || !out) return false;
  std::lock_guard<std::mutex> g(face_->lock);
  double s = Scale();
  if (first == 0 && last == 255) {
    const GlyphCache::Table& t = face_->glyphs.Table256(face_->face, s, [this](unsigned c) { return GlyphIndex(c); });
    std::copy(t.widths.begin(), t.widths.end(), out);
    return t.ok;
  }
  for (std::uint32_t c = first; c <= last; ++c)
    if (!face_->glyphs.Abc(face_->face, GlyphIndex(c), s, out[c - first])) return false;
  return true;
}

std::shared_ptr<const std::vector<std::uint8_t>> Font::SharedFontData(const char tag[4]) const {
  std::lock_guard<std::mutex> g(face_->lock);
  return face_->glyphs.RawTable(face_->face, FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]));
}

std::size_t Font::LoadedGlyphCount() const {
  std::lock_guard<std::mutex> g(face_->lock);
  return face_->glyphs.Loads();
}

}  // namespace platform::gdi

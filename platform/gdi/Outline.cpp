// Glyph outlines in the shape of the Windows native outline: per contour a
// start point on the curve, then line records and quadratic B-spline
// records, the contour closing back to its start.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <mutex>

#include "platform/gdi/Font.h"
#include "platform/gdi/FaceImpl.h"

namespace platform::gdi {

namespace {

struct Pt {
  double x, y;
  bool on;
};

PointFx Fixed(double x, double y, double s) {
  return PointFx{static_cast<std::int32_t>(std::lround(x * s * 65536.0)),
                 static_cast<std::int32_t>(std::lround(y * s * 65536.0))};
}

// Cubic segments (fonts with PostScript outlines) become one quadratic each.
std::vector<Pt> ContourPoints(const FT_Outline& o, int first, int last) {
  std::vector<Pt> pts;
  for (int i = first; i <= last; ++i) {
    int tag = FT_CURVE_TAG(o.tags[i]);
    double x = o.points[i].x, y = o.points[i].y;
    if (tag == FT_CURVE_TAG_CUBIC && i + 1 <= last && FT_CURVE_TAG(o.tags[i + 1]) == FT_CURVE_TAG_CUBIC) {
      const FT_Vector& prev = o.points[i == first ? last : i - 1];
      const FT_Vector& c2 = o.points[i + 1];
      const FT_Vector& end = o.points[i + 2 <= last ? i + 2 : first];
      pts.push_back(
          {(3.0 * (x + c2.x) - prev.x - end.x) / 4.0, (3.0 * (y + c2.y) - prev.y - end.y) / 4.0, false});
      ++i;
      continue;
    }
    pts.push_back({x, y, tag == FT_CURVE_TAG_ON});
  }
  return pts;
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
  FT_Face f = face_->face;
  if (FT_Load_Glyph(f, GlyphIndex(code), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return false;
  if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  const FT_Outline& o = f->glyph->outline;
  double s = Scale();
  int first = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    int last = o.contours[c];
    if (last < first || last >= o.n_points) return false;
    if (last - first >= 1) out.push_back(MakePolygon(ContourPoints(o, first, last), s));
    first = last + 1;
  }
  return true;
}

}  // namespace platform::gdi

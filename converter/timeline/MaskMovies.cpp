#include "converter/timeline/MaskMovies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "converter/swf/SwfActions.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/timeline/MaskEffects.h"
#include "platform/fs/Fs.h"

namespace {

constexpr int kBox = kMaskBox;
constexpr int kHalf = kMaskBox / 2;
constexpr int kBlindSlats = 6;
constexpr int kCheckerColumns = 8;  // square cells: 16 rows of half height
constexpr int kRandomBars = 32;
constexpr int kDissolveCells = 16;  // per side
constexpr int kStripCells = 10;     // per side
constexpr int kCircleSegments = 64;
constexpr int kCornerArcSegments = 12;

// An axis-aligned rectangle in whole twips, x0 < x1 and y0 < y1 when not empty.
struct Rect {
  int x0, y0, x1, y1;
};
using Rects = std::vector<Rect>;

int Twips(double v) { return static_cast<int>(std::lround(v)); }

void AddRect(Rects& rects, double x0, double y0, double x1, double y1) {
  const Rect r{std::clamp(Twips(x0), 0, kBox), std::clamp(Twips(y0), 0, kBox), std::clamp(Twips(x1), 0, kBox),
               std::clamp(Twips(y1), 0, kBox)};
  if (r.x0 < r.x1 && r.y0 < r.y1) rects.push_back(r);
}

// The union of the rectangles, or its complement within the box, as
// disjoint rectangles: the plane is cut at every rectangle edge and each row
// of cells becomes runs.
Rects Cover(const Rects& rects, bool complement) {
  std::vector<int> xs{0, kBox}, ys{0, kBox};
  for (const Rect& r : rects) {
    xs.insert(xs.end(), {r.x0, r.x1});
    ys.insert(ys.end(), {r.y0, r.y1});
  }
  for (auto* v : {&xs, &ys}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  Rects out;
  for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
    int runStart = -1;
    for (std::size_t i = 0; i + 1 <= xs.size(); ++i) {
      bool inside = false;
      if (i + 1 < xs.size()) {
        for (const Rect& r : rects)
          if (r.x0 <= xs[i] && xs[i + 1] <= r.x1 && r.y0 <= ys[j] && ys[j + 1] <= r.y1) inside = true;
        inside = inside != complement;
      }
      if (inside && runStart < 0) runStart = xs[i];
      if (!inside && runStart >= 0) {
        out.push_back({runStart, ys[j], xs[i], ys[j + 1]});
        runStart = -1;
      }
    }
  }
  return out;
}

MaskPolygon RectPolygon(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A fixed shuffle of 0..n-1 (the same in every run, so the movies are
// reproducible).
std::vector<int> FixedOrder(int n, std::uint64_t seed) {
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  std::uint64_t state = seed;
  for (int i = n - 1; i > 0; --i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const int k = static_cast<int>((state >> 33) % static_cast<std::uint64_t>(i + 1));
    std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(k)]);
  }
  return order;
}

int Shown(double t, int n) { return std::clamp(static_cast<int>(std::lround(t * n)), 0, n); }

// ---- families drawn from rectangles: the entrance region at progress t

void Wipe(char side, double t, Rects& r) {
  const double d = t * kBox;
  if (side == 'l') AddRect(r, 0, 0, d, kBox);
  if (side == 'r') AddRect(r, kBox - d, 0, kBox, kBox);
  if (side == 't') AddRect(r, 0, 0, kBox, d);
  if (side == 'b') AddRect(r, 0, kBox - d, kBox, kBox);
}

// A band through the middle ("out") or two bands closing in from both edges
// ("in"); horizontal bands for "h".
void Split(bool horizontal, bool out, double t, Rects& r) {
  const double d = t * kHalf;
  auto add = [&](double a0, double a1) {
    if (horizontal)
      AddRect(r, 0, a0, kBox, a1);
    else
      AddRect(r, a0, 0, a1, kBox);
  };
  if (out) {
    add(kHalf - d, kHalf + d);
  } else {
    add(0, d);
    add(kBox - d, kBox);
  }
}

void Blinds(bool horizontal, double t, Rects& r) {
  const double slat = static_cast<double>(kBox) / kBlindSlats;
  for (int k = 0; k < kBlindSlats; ++k) {
    if (horizontal)
      AddRect(r, 0, k * slat, kBox, k * slat + t * slat);
    else
      AddRect(r, k * slat, 0, k * slat + t * slat, kBox);
  }
}

// Rows of cells that fill along the row, every other row shifted by half a
// cell; halfway through the region is a checkerboard.
void Checkerboard(bool across, double t, Rects& r) {
  const double cell = static_cast<double>(kBox) / kCheckerColumns;
  const double row = cell / 2;
  for (int j = 0; j < 2 * kCheckerColumns; ++j) {
    const double shift = (j % 2) ? cell / 2 : 0;
    for (int k = -1; k <= kCheckerColumns; ++k) {
      const double a0 = k * cell + shift;
      if (across)
        AddRect(r, a0, j * row, a0 + t * cell, (j + 1) * row);
      else
        AddRect(r, j * row, a0, (j + 1) * row, a0 + t * cell);
    }
  }
}

void RandomBars(bool horizontal, double t, Rects& r) {
  static const std::vector<int> order = FixedOrder(kRandomBars, 0x6261727300000001ULL);
  const double bar = static_cast<double>(kBox) / kRandomBars;
  for (int i = 0; i < Shown(t, kRandomBars); ++i) {
    const int k = order[static_cast<std::size_t>(i)];
    if (horizontal)
      AddRect(r, 0, k * bar, kBox, (k + 1) * bar);
    else
      AddRect(r, k * bar, 0, (k + 1) * bar, kBox);
  }
}

void Dissolve(double t, Rects& r) {
  constexpr int n = kDissolveCells * kDissolveCells;
  static const std::vector<int> order = FixedOrder(n, 0x646973736F6C7665ULL);
  const double cell = static_cast<double>(kBox) / kDissolveCells;
  for (int i = 0; i < Shown(t, n); ++i) {
    const int k = order[static_cast<std::size_t>(i)];
    const int cx = k % kDissolveCells, cy = k / kDissolveCells;
    AddRect(r, cx * cell, cy * cell, (cx + 1) * cell, (cy + 1) * cell);
  }
}

// A stepped diagonal edge that starts in one corner and moves toward the
// corner the name gives ("rd": from the top left toward the bottom right).
void Strips(bool right, bool down, double t, Rects& r) {
  const double cell = static_cast<double>(kBox) / kStripCells;
  const double reach = t * (2 * kStripCells - 1);
  for (int j = 0; j < kStripCells; ++j) {
    for (int i = 0; i < kStripCells; ++i) {
      const int di = right ? i : kStripCells - 1 - i;
      const int dj = down ? j : kStripCells - 1 - j;
      if (di + dj < reach) AddRect(r, i * cell, j * cell, (i + 1) * cell, (j + 1) * cell);
    }
  }
}

// A square about the centre with half side s x kHalf.
void CentreBox(double s, Rects& r) {
  const double d = s * kHalf;
  AddRect(r, kHalf - d, kHalf - d, kHalf + d, kHalf + d);
}

// A plus about the centre: arms s x kHalf thick on each side of the centre
// lines that reach the edges halfway through.
void Plus(double s, Rects& r) {
  const double a = s * kHalf;
  const double len = std::min(1.0, 2 * s) * kHalf;
  AddRect(r, kHalf - len, kHalf - a, kHalf + len, kHalf + a);
  AddRect(r, kHalf - a, kHalf - len, kHalf + a, kHalf + len);
}

// ---- circle and diamond about the centre

// Keeps the part of a convex polygon inside the box.
MaskPolygon ClipToBox(const MaskPolygon& poly) {
  MaskPolygon cur = poly;
  for (int edge = 0; edge < 4; ++edge) {
    auto inside = [edge](const MaskPoint& p) {
      switch (edge) {
        case 0:
          return p.x >= 0;
        case 1:
          return p.x <= kBox;
        case 2:
          return p.y >= 0;
        default:
          return p.y <= kBox;
      }
    };
    auto cross = [edge](const MaskPoint& a, const MaskPoint& b) {
      const double limit = (edge == 1 || edge == 3) ? kBox : 0;
      const bool vertical = edge < 2;
      const double f = vertical ? (limit - a.x) / (b.x - a.x) : (limit - a.y) / (b.y - a.y);
      return MaskPoint{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
    };
    MaskPolygon next;
    for (std::size_t i = 0; i < cur.size(); ++i) {
      const MaskPoint& a = cur[i];
      const MaskPoint& b = cur[(i + 1) % cur.size()];
      if (inside(a)) next.push_back(a);
      if (inside(a) != inside(b)) next.push_back(cross(a, b));
    }
    cur = std::move(next);
  }
  return cur;
}

// Radius that reaches the box's corners (the polygon's edges included) at s = 1.
const double kCircleReach = kHalf * std::numbers::sqrt2 / std::cos(std::numbers::pi / kCircleSegments) + 1;

MaskPolygon CirclePolygon(double radius) {
  MaskPolygon p;
  for (int i = 0; i < kCircleSegments; ++i) {
    const double a = 2 * std::numbers::pi * i / kCircleSegments;
    p.push_back({kHalf + radius * std::cos(a), kHalf + radius * std::sin(a)});
  }
  return p;
}

// The four corner pieces the shape leaves of the box, each given in the
// top-left corner's terms (u, v measured from the centre toward the corner)
// and mirrored to the others.
void MirroredCorners(const MaskPolygon& piece, std::vector<MaskPolygon>& out) {
  for (int sx : {-1, 1})
    for (int sy : {-1, 1}) {
      MaskPolygon p;
      for (const MaskPoint& q : piece) p.push_back({kHalf + sx * q.x, kHalf + sy * q.y});
      out.push_back(std::move(p));
    }
}

// The shape (circle or diamond of size s, 1 covering the box) inside the box,
// or the box outside it.
void Radial(bool circle, double s, bool outside, std::vector<MaskPolygon>& out) {
  const MaskPolygon box = RectPolygon(0, 0, kBox, kBox);
  if (s <= 0) {
    if (outside) out.push_back(box);
    return;
  }
  if (s >= 1) {
    if (!outside) out.push_back(box);
    return;
  }
  const double size = circle ? s * kCircleReach : s * kBox;  // radius or half diagonal
  MaskPolygon shape =
      circle
          ? CirclePolygon(size)
          : MaskPolygon{
                {kHalf, kHalf - size}, {kHalf + size, kHalf}, {kHalf, kHalf + size}, {kHalf - size, kHalf}};
  if (!outside) {
    out.push_back(ClipToBox(shape));
    return;
  }
  if (size <= kHalf) {  // a hole inside the box
    out.push_back(box);
    out.push_back(std::move(shape));
    return;
  }
  MaskPolygon piece{{kHalf, kHalf}};
  if (circle) {
    if (size >= kHalf * std::numbers::sqrt2) return;
    const double lo = std::acos(kHalf / size), hi = std::asin(kHalf / size);
    for (int i = 0; i <= kCornerArcSegments; ++i) {
      const double a = lo + (hi - lo) * i / kCornerArcSegments;
      piece.push_back({size * std::cos(a), size * std::sin(a)});
    }
  } else {
    piece.push_back({kHalf, size - kHalf});
    piece.push_back({size - kHalf, kHalf});
  }
  MirroredCorners(piece, out);
}

// ---- sectors about the centre (wedge, wheels)

// Angles in degrees clockwise from the top.
MaskPoint BoxPointAt(double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  const double dx = std::sin(a), dy = -std::cos(a);
  const double f = kHalf / std::max(std::fabs(dx), std::fabs(dy));
  return {kHalf + f * dx, kHalf + f * dy};
}

// The part of the box between two angles (a0 <= a1), as one polygon.
void Sector(double a0, double a1, std::vector<MaskPolygon>& out) {
  if (a1 - a0 <= 1e-9) return;
  if (a1 - a0 >= 360 - 1e-9) {
    out.push_back(RectPolygon(0, 0, kBox, kBox));
    return;
  }
  MaskPolygon p{{kHalf, kHalf}, BoxPointAt(a0)};
  const double first = std::ceil((a0 - 45) / 90) * 90 + 45;  // corners sit at 45 + 90k
  for (double c = first; c < a1; c += 90)
    if (c > a0) p.push_back(BoxPointAt(c));
  p.push_back(BoxPointAt(a1));
  out.push_back(std::move(p));
}

void Wheel(int spokes, double t, bool exit, std::vector<MaskPolygon>& out) {
  const double step = 360.0 / spokes;
  for (int k = 0; k < spokes; ++k) {
    const double start = k * step, turn = start + t * step;
    if (exit)
      Sector(turn, start + step, out);
    else
      Sector(start, turn, out);
  }
}

// Two edges that leave the top together and meet at the bottom.
void Wedge(double t, bool exit, std::vector<MaskPolygon>& out) {
  const double half = t * 180;
  if (exit)
    Sector(half, 360 - half, out);
  else
    Sector(-half, half, out);
}

// ---- names

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The rectangle families; false when base is none of them.
bool RectFamily(std::string_view base, double t, Rects& r) {
  if (StartsWith(base, "wipe_")) {
    Wipe(base[5], t, r);
  } else if (StartsWith(base, "split_")) {
    Split(base[6] == 'h', base.ends_with("_out"), t, r);
  } else if (StartsWith(base, "blinds_")) {
    Blinds(base.ends_with("_h"), t, r);
  } else if (StartsWith(base, "checkerboard_")) {
    Checkerboard(base.ends_with("_h"), t, r);
  } else if (StartsWith(base, "random_bars_")) {
    RandomBars(base.ends_with("_h"), t, r);
  } else if (base == "dissolve") {
    Dissolve(t, r);
  } else if (StartsWith(base, "strips_")) {
    Strips(base[7] == 'r', base[8] == 'd', t, r);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool MaskRegion(std::string_view name, double t, std::vector<MaskPolygon>* region) {
  if (!IsMaskMovieName(name)) return false;
  region->clear();
  t = std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
  // Every mask name ends in "_entrance" or "_exit", but for the two dissolves.
  bool exit = name == "dissolve_out";
  std::string_view base = "dissolve";
  if (name.ends_with("_entrance")) base = name.substr(0, name.size() - 9);
  if (name.ends_with("_exit")) base = name.substr(0, name.size() - 5), exit = true;

  Rects rects;
  if (RectFamily(base, t, rects)) {
    for (const Rect& r : Cover(rects, exit)) region->push_back(RectPolygon(r.x0, r.y0, r.x1, r.y1));
    return true;
  }
  if (StartsWith(base, "wheel_")) {
    Wheel(base[6] - '0', t, exit, *region);
    return true;
  }
  if (base == "wedge") {
    Wedge(t, exit, *region);
    return true;
  }
  // Shapes about the centre: "out" grows the shape, "in" closes the box onto
  // it; an exit shows the other side of the same edge.
  const bool in = base.ends_with("_in");
  const double s = in ? 1 - t : t;
  const bool outside = in != exit;
  if (StartsWith(base, "circle_") || StartsWith(base, "diamond_")) {
    Radial(StartsWith(base, "circle_"), s, outside, *region);
    return true;
  }
  if (StartsWith(base, "box_"))
    CentreBox(s, rects);
  else
    Plus(s, rects);
  for (const Rect& r : Cover(rects, outside)) region->push_back(RectPolygon(r.x0, r.y0, r.x1, r.y1));
  return true;
}

namespace {

// One polygon per contour: a move to its first point, then straight edges
// back to it. Points are rounded to whole twips first, so each contour closes
// exactly.
void AddContours(SwfDefineShape& shape, const std::vector<MaskPolygon>& region) {
  bool fillSet = false;
  for (const MaskPolygon& poly : region) {
    std::vector<std::pair<int, int>> pts;
    for (const MaskPoint& p : poly) {
      const std::pair<int, int> q{Twips(p.x), Twips(p.y)};
      if (pts.empty() || pts.back() != q) pts.push_back(q);
    }
    while (pts.size() > 1 && pts.back() == pts.front()) pts.pop_back();
    if (pts.size() < 3) continue;
    shape.AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(false, !fillSet, false, true, pts[0].first,
                                                                pts[0].second, 0, 1, 0));
    fillSet = true;
    for (std::size_t i = 1; i <= pts.size(); ++i) {
      const auto& a = pts[i - 1];
      const auto& b = pts[i % pts.size()];
      shape.AddShapeRecord(std::make_unique<SwfStraightEdge>(b.first - a.first, b.second - a.second));
    }
  }
  shape.AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
}

SwfRect RegionBounds(const std::vector<MaskPolygon>& region) {
  bool any = false;
  SwfRect r;
  for (const MaskPolygon& poly : region)
    for (const MaskPoint& p : poly) {
      const int x = Twips(p.x), y = Twips(p.y);
      if (!any) r = SwfRect(x, y, x, y), any = true;
      r.xmin = std::min(r.xmin, x), r.xmax = std::max(r.xmax, x);
      r.ymin = std::min(r.ymin, y), r.ymax = std::max(r.ymax, y);
    }
  return r;
}

}  // namespace

std::unique_ptr<SwfMovie> BuildMaskMovie(std::string_view name, int lastFrame) {
  if (!IsMaskMovieName(name)) return nullptr;
  lastFrame = std::clamp(lastFrame, 1, kMaskMovieFrames);
  auto movie = std::make_unique<SwfMovie>();
  movie->AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(255, 255, 255)));
  std::vector<MaskPolygon> region;
  for (int frame = 1; frame <= lastFrame; ++frame) {
    MaskRegion(name, static_cast<double>(frame) / kMaskMovieFrames, &region);
    auto shape = std::make_unique<SwfDefineShape>(RegionBounds(region));
    shape->AddSolidFill(SwfColor(0, 0, 0));
    shape->FinishStyles();
    AddContours(*shape, region);
    const std::uint16_t id = shape->GetCharacterID();
    movie->AddTag(std::move(shape));
    // The first frame places the shape, each later one puts its own shape
    // in the same place.
    movie->AddTag(std::make_unique<SwfPlaceObject2>(false, false, true, frame > 1, 1, id, std::nullopt,
                                                    std::nullopt, 0, std::nullopt, 0));
    if (frame == lastFrame) {
      auto stop = std::make_unique<SwfDoAction>();
      stop->AddAction(std::make_unique<SwfActionStop>());
      movie->AddTag(std::move(stop));
    }
    movie->AddTag(std::make_unique<SwfShowFrame>());
  }
  return movie;
}

bool WriteMaskMovies(const std::string& folder, std::string* error) {
  namespace fs = platform::fs;
  if (!fs::IsFolder(folder) && !fs::MakeFolders(folder)) {
    if (error) *error = "cannot make the folder " + folder;
    return false;
  }
  for (const std::string& name : AllMaskMovieNames()) {
    auto movie = BuildMaskMovie(name);
    const std::string file = folder + "/" + name + ".swf";
    if (!movie->Save(file, kMaskBox, kMaskBox, kMaskFrameRate)) {
      if (error) *error = file + ": " + movie->SaveError();
      return false;
    }
  }
  return true;
}

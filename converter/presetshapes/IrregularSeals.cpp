/*
 * Draws one of two fixed, many-pointed bursts as a single filled polygon. The outlines are tables
 * of corners given as fractions of the draw rectangle; DrawIrregularSeal turns each corner into a
 * point through Along and hands the whole ring to AddPolygon, so table order is drawing order.
 */
#include <iterator>
#include <vector>

#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"

using namespace preset;

namespace {

// A corner's place across the draw rectangle; the edges themselves are
// named so that those corners lie exactly on them.
constexpr double kLeft = -1, kTop = -1, kRight = 2, kBottom = 2;

struct Corner {
  double fx, fy;
};

constexpr Corner kSeal1[] = {
    {kLeft, 0.4},     {0.215, 0.355}, {0.022, 0.11},  {0.338, 0.295}, {0.388, 0.11},  {0.5, 0.271},
    {0.673, kTop},    {0.655, 0.248}, {0.848, 0.208}, {0.773, 0.338}, {0.973, 0.379}, {0.814, 0.487},
    {kRight, 0.614},  {0.776, 0.6},   {0.838, 0.845}, {0.65, 0.67},   {0.611, 0.911}, {0.488, 0.691},
    {0.392, kBottom}, {0.358, 0.722}, {0.223, 0.812}, {0.262, 0.646}, {0.008, 0.677}, {0.173, 0.547},
};

constexpr Corner kSeal2[] = {
    {kLeft, 0.6},    {0.18, 0.54},   {0.053, 0.387}, {0.25, 0.387},  {0.211, 0.17},  {0.4, 0.3},
    {0.45, 0.092},   {0.53, 0.2},    {0.68, kTop},   {0.673, 0.27},  {0.83, 0.15},   {0.76, 0.3},
    {kRight, 0.313}, {0.79, 0.44},   {0.84, 0.523},  {0.76, 0.57},   {0.872, 0.723}, {0.678, 0.663},
    {0.692, 0.804},  {0.565, 0.736}, {0.538, 0.871}, {0.457, 0.802}, {0.403, 0.911}, {0.35, 0.838},
    {0.23, kBottom}, {0.225, 0.842}, {0.062, 0.823}, {0.157, 0.701},
};

// Serves both axes, since kTop equals kLeft and kBottom equals kRight. The exact comparisons hold
// because the tables store those very constants, which are markers and not fractions: with low 100
// and extent 1000, 0.5 gives 600, while 2 gives high and not 2100.
double Along(double fraction, double low, double high, double extent) {
  if (fraction == kLeft) return low;
  if (fraction == kRight) return high;
  return Trunc(extent * fraction + low);
}

}  // namespace

namespace preset {

std::unique_ptr<PathList> DrawIrregularSeal(int type, const PresetFrame& f) {
  const Corner* table = type == 71 ? kSeal1 : kSeal2;
  // Chosen by the same test as the table, since the lengths differ: 24 corners against 28.
  const size_t n = type == 71 ? std::size(kSeal1) : std::size(kSeal2);
  const double W = double(f.Width()), H = double(f.Height());
  std::vector<Point2D> corners;
  corners.reserve(n);
  for (size_t k = 0; k < n; ++k)
    corners.emplace_back(Along(table[k].fx, f.left, f.right, W), Along(table[k].fy, f.top, f.bottom, H));
  auto list = std::make_unique<PathList>();
  auto path = NewPath(true, true);
  AddPolygon(*path, corners);
  list->AddPath(std::move(path));
  return list;
}

}  // namespace preset

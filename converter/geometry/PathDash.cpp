/*
 * Tracks the place in a dash pattern as a share of one period, from 0 to below 1.
 */
#include "converter/geometry/PathDash.h"

#include <cmath>

bool DashPatternUsable(double scale, const std::vector<double>& pattern) {
  if (!(scale > 0) || !std::isfinite(scale)) return false;
  double total = 0;
  for (double e : pattern) {
    if (!std::isfinite(e)) return false;
    // Entries of zero or less add no length but keep their index, so dashes and gaps still
    // alternate.
    if (e > 0) total += e;
  }
  return total > 0;
}

DashEntry FindDashEntry(const std::vector<double>& pattern, double& position) {
  for (int pass = 0; pass < 2; ++pass) {
    double total = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] > 0) total += pattern[i];
      if (total > position) return {total, i % 2 == 0};
    }
    // With {0.5, 0.25} and position 0.8, the first pass finds nothing and the second returns {0.5,
    // true}.
    position = 0;
  }
  return {1, true};  // not reached for a usable pattern
}

void AdvanceDashPosition(double& position, double step) { SetDashPosition(position, position + step); }

void SetDashPosition(double& position, double value) { position = value >= 1 ? 0 : value; }

std::uint8_t FirstPieceFlags(const PathSegment& segment, bool first) {
  std::uint8_t flags = PathSegment::kStroked;
  if (first && segment.StartsNewFigure()) flags |= PathSegment::kNewFigure;
  return flags;
}

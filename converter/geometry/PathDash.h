// Helpers shared by the segment kinds when they cut dashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/geometry/PathSegment.h"

// Limit of pieces one segment is cut into.
constexpr std::size_t kMaxDashPieces = 100000;

struct DashEntry {
  double end;  // running total of the pattern at the end of the entry
  bool dash;   // drawn (even entries) or gap
};

// A period above 0 and a pattern with some length.
bool DashPatternUsable(double scale, const std::vector<double>& pattern);
// The entry the position lies in; a position past the pattern's total
// (a pattern whose shares add up to less than 1) starts the period again.
DashEntry FindDashEntry(const std::vector<double>& pattern, double& position);
// position += step, back to 0 when it reaches 1.
void AdvanceDashPosition(double& position, double step);
// position := value, back to 0 when it reaches 1.
void SetDashPosition(double& position, double value);
// Flags of the first piece cut off a segment: stroked; a segment that starts
// a new figure keeps that on its first piece.
std::uint8_t FirstPieceFlags(const PathSegment& segment, bool first);

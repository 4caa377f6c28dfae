// What turns straight and quadratic path pieces into SWF edge records. The
// shape export supplies the object; these defaults truncate every point to
// whole twips first, so rounding never accumulates along a path.
#pragma once

#include <memory>

#include "converter/swf/SwfShapeRecords.h"

class LineSegment;
class QuadraticBezier;

class SwfEdgeMaker {
public:
  virtual ~SwfEdgeMaker() = default;
  // A straight edge of the truncated deltas, or null when they are both 0.
  virtual std::unique_ptr<SwfShapeRecord> MakeSwfStraightEdge(const LineSegment& line);
  // A curved edge; a straight edge when the control point meets an end;
  // null when all three points meet.
  virtual std::unique_ptr<SwfShapeRecord> MakeSwfCurvedEdge(const QuadraticBezier& curve);
};

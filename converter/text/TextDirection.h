#pragma once
// The upright rectangle a shape's text is laid out in, the angle of the
// text and the matrix that places the laid-out text, from the shape's
// rotation, flips, text flow and font direction, whether it is a group's
// child and whether it is drawn into the slide movie.
#include <cstdint>
#include <memory>

#include "converter/reader/Shape.h"
#include "converter/swf/SwfRecords.h"

struct TextDirectionInput {
  int32_t rotation = 0;   // 16.16 degrees (property 4)
  bool vertical = false;  // text flow (property 136) is 1
  int32_t direction = 0;  // font direction in degrees: 0, 90, 180, 270
  bool flipH = false, flipV = false;
  bool groupChild = false;
  bool slideMovie = false;  // drawn into the slide movie, not an element movie
  ShapeRect anchor;         // master units
};

struct TextDirection {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // text rectangle, twips
  int32_t angle = 0;                      // 16.16 degrees
  bool swapMovieSize = false;             // the element movie takes bottom as width, right as height
  SwfRect matrixRect;                     // what the sprite's matrix is made from
  int32_t matrixAngle = 0;
};

// Font direction property values 0..3 as degrees; others 0.
int32_t FontDirectionDegrees(uint32_t property);

TextDirection ComputeTextDirection(const TextDirectionInput& in);

// Turns by the angle (16.16 degrees) about the rectangle's centre; a turn by
// about a quarter of a shape that is not a group child turns about the
// transposed centre and moves it onto the centre.
SwfMatrix MakeTextMatrix(const SwfRect& rect, int32_t angle, bool groupChild);

// The matrix that turns a text sprite of the shape laid out in `rect`
// (twips) by the angle (16.16 degrees) (Shape::CreateTextMatrix).
std::unique_ptr<SwfMatrix> CreateTextMatrix(const Shape& shape, const SwfRect& rect, int32_t angle);

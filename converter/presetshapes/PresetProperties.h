// The ids of the shape properties the preset drawers read.
#pragma once

#include <cstdint>

namespace preset {

// The geometry box, in the shape's own units: left, top, right, bottom.
constexpr uint16_t kGeoLeftProperty = 320;
constexpr uint16_t kGeoTopProperty = 321;
constexpr uint16_t kGeoRightProperty = 322;
constexpr uint16_t kGeoBottomProperty = 323;
constexpr uint16_t kShapePathProperty = 324;
constexpr uint16_t kVerticesProperty = 325;
constexpr uint16_t kSegmentInfoProperty = 326;
// The first of the ten adjust values, 327 to 336.
constexpr uint16_t kAdjust1Property = 327;
constexpr uint16_t kAdjust2Property = 328;
constexpr uint16_t kAdjust3Property = 329;
constexpr uint16_t kConnectionSitesProperty = 337;
constexpr uint16_t kFillColorProperty = 385;
constexpr uint16_t kLineColorProperty = 448;

}  // namespace preset

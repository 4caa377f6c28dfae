/*
 * Supplies two helpers for the shape drawers: one adds an arc between whole-number points to a
 * path, the other fills a path with the shape's fill colour at a changed brightness.
 */
#include <cstdint>

#include "converter/metafile/MetafileShapeServices.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Shape.h"
#include "converter/swf/SwfTag.h"

namespace {

constexpr uint16_t kFillColorProperty = 385;
constexpr uint32_t kDefaultFillColor = 0xFEFFFFFF;  // white
constexpr int kUnchangedContrast = 0x10000;

}  // namespace

namespace preset {

void AddArcBetween(Path& path, const Point2D& from, const Point2D& to, const Point2D& centre, double rx,
                   double ry, bool counterClockwise, bool stroked) {
  PresetGeometry::AddEllipticArc(Int32(from.GetX()), Int32(from.GetY()), Int32(to.GetX()), Int32(to.GetY()),
                                 Int32(centre.GetX()), Int32(centre.GetY()), rx, ry, path, counterClockwise,
                                 nullptr, nullptr, false, stroked);
}

void ApplyShadedFace(Path& path, const Shape& shape, const Presentation* presentation, const Slide* slide,
                     const PresetFrame& f, int brightness) {
  // An unfilled shape leaves the path as it came.
  if (!f.filled) return;
  uint32_t value = kDefaultFillColor;
  shape.GetProperty(kFillColorProperty, value);
  const PPTColor base(value);
  uint8_t pixel[4] = {base.Red(), base.Green(), base.Blue(), uint8_t(f.fillOpacity)};
  if (base.IsSchemeColor()) {
    // For a scheme colour the red byte holds the index into the scheme. If the lookup gives null,
    // the colour's own bytes stay in use.
    if (const PPTColor* scheme = shape.GetColor(presentation, slide, base.Red()))
      pixel[0] = scheme->Red(), pixel[1] = scheme->Green(), pixel[2] = scheme->Blue();
  }
  AdjustPictureColors(pixel, 1, 4, brightness, kUnchangedContrast, 3, false, false);
  // Packs red into the lowest byte and the opacity into the highest, so the shaded face stays as
  // transparent as the shape's fill.
  const uint32_t shaded =
      uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 | uint32_t(pixel[3]) << 24;
  path.SetFill(std::make_unique<PathFill>(std::make_unique<PPTColor>(shaded)));
}

}  // namespace preset

#include <algorithm>
#include <cstdint>

#include "converter/geometry/PPTColor.h"
#include "converter/metafile/MetafileShapeServices.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/Shape.h"
#include "converter/swf/SwfTag.h"  // completes the element type the services header holds

namespace {

constexpr uint16_t kFillColorProperty = 385;
constexpr uint32_t kWhite = 0xFEFFFFFF;
constexpr int kUnchangedContrast = 0x10000;

}  // namespace

namespace preset {

std::unique_ptr<PathFill> ShadedFill(const Shape& shape, const PresetFrame& f,
                                     const Presentation* presentation, const Slide* slide, int brightness) {
  uint32_t value = kWhite;
  shape.GetProperty(kFillColorProperty, value);
  const SwfColor base = shape.ResolveColor(value, presentation, slide);
  const uint8_t opacity = uint8_t(std::clamp<int32_t>(f.fillOpacity, 0, 255));
  uint8_t pixel[4] = {base.red, base.green, base.blue, opacity};
  AdjustPictureColors(pixel, 1, 4, brightness, kUnchangedContrast, 3, false, false);
  const uint32_t shaded =
      uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 | uint32_t(opacity) << 24;
  return std::make_unique<PathFill>(std::make_unique<PPTColor>(shaded));
}

}  // namespace preset

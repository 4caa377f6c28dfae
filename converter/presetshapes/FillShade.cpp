// Fills of one colour, among them the shaded colours of the faces that look
// lit or in shadow: the shape's fill colour made lighter or darker.
#include <algorithm>
#include <cstdint>

#include "converter/metafile/MetafileShapeServices.h"
#include "converter/presetshapes/PresetDraw.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/presetshapes/PresetProperties.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Shape.h"
#include "converter/swf/SwfTag.h"  // completes the element type the services header holds
#include "platform/base/ByteOrder.h"

namespace {

constexpr uint32_t kDefaultFillColor = 0xFEFFFFFF;    // white
constexpr uint32_t kMissingSchemeColor = 0xFFFFFFFF;  // white
constexpr int kUnchangedContrast = 0x10000;

}  // namespace

namespace preset {

std::unique_ptr<PathFill> ColorFill(uint32_t value) {
  return std::make_unique<PathFill>(std::make_unique<PPTColor>(value));
}

uint32_t ShadedFaceColor(const Shape& shape, const PresetFrame& f, const Presentation* presentation,
                         const Slide* slide, int brightness) {
  uint32_t value = kDefaultFillColor;
  shape.GetProperty(kFillColorProperty, value);
  PPTColor base(value);
  if (base.IsSchemeColor()) {
    const PPTColor* scheme = shape.GetColor(presentation, slide, base.Red());
    base = PPTColor(scheme ? scheme->GetValue() : kMissingSchemeColor);
  }
  std::uint8_t pixel[4] = {base.Red(), base.Green(), base.Blue(),
                           std::uint8_t(std::clamp<int32_t>(f.fillOpacity, 0, 255))};
  AdjustPictureColors(pixel, 1, 4, brightness, kUnchangedContrast, 3, false, false);
  return platform::base::Le32(pixel);
}

std::unique_ptr<PathFill> ShadedFill(const Shape& shape, const PresetFrame& f,
                                     const Presentation* presentation, const Slide* slide, int brightness) {
  return ColorFill(ShadedFaceColor(shape, f, presentation, slide, brightness));
}

}  // namespace preset

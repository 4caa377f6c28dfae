/*
 * Formats a colour, fades it toward white and builds a scheme's eight colours from raw values.
 */
#include "converter/reader/PPTColor.h"

#include <cmath>

std::string PPTColor::ToString() const {
  if (Index() == kExplicitRgb) {
    return " (" + std::to_string(Red()) + "," + std::to_string(Green()) + "," + std::to_string(Blue()) + ")";
  }
  return " (palette[" + std::to_string(Index() > 7 ? Red() : Index()) + "])";
}

void PPTColor::Fade(double factor) {
  auto fade = [factor](uint32_t c) -> uint32_t {
    // For c = 100 and factor 0.5 this is trunc(78.0) = 78, so the faded byte is 177.
    const double kept = std::trunc(double(255 - c) * factor + 0.5);
    // Infinity and NaN must be caught before the integer conversion.
    if (!std::isfinite(kept)) return 255;
    const double faded = 255.0 - kept;
    return faded < 0.0 || faded > 255.0 ? 255u : uint32_t(faded);
  };
  value_ = fade(Red()) | fade(Green()) << 8 | fade(Blue()) << 16;
}

ColorScheme::ColorScheme(const std::array<uint32_t, 8>& values) {
  for (size_t i = 0; i < values.size(); ++i) colors_[i] = std::make_unique<PPTColor>(values[i]);
}

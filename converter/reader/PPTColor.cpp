#include "converter/reader/PPTColor.h"

std::string PPTColor::ToString() const {
  if (Index() == kExplicitRgb) {
    return " (" + std::to_string(Red()) + "," + std::to_string(Green()) + "," + std::to_string(Blue()) + ")";
  }
  return " (palette[" + std::to_string(Index() > 7 ? Red() : Index()) + "])";
}

ColorScheme::ColorScheme(const std::array<uint32_t, 8>& values) {
  for (size_t i = 0; i < values.size(); ++i) colors_[i] = std::make_unique<PPTColor>(values[i]);
}

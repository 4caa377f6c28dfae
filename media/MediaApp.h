// The media library's application object, made on first use: every message
// box of the library goes through it with the product's name as caption.
#pragma once

#include <string>

#include "shared/DFeatureApp.h"

DFeatureApp& MediaApp();
// A string of the library's module by number; empty when unknown.
std::u16string MediaString(unsigned id);

#include "platform/ui/UiTypes.h"

// A rectangle of the library's dialog templates (dialog units) in pixels.
inline platform::ui::Rect DialogUnits(int x, int y, int w, int h) {
  return {x * 3 / 2, y * 3 / 2, (x + w) * 3 / 2, (y + h) * 3 / 2};
}

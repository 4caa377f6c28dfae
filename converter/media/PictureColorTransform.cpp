#include "converter/media/PictureColorTransform.h"

#include <algorithm>

#include "converter/swf/SwfRecords.h"

std::unique_ptr<SwfCxform> PictureColorTransform(int32_t brightness, int32_t contrast) {
  double b = brightness / 32767.0;
  double c = contrast / 65536.0;
  double m = std::min(c, 63.99609375) * 256;
  double a = (b + c * b + 1 - c) * 127.5;
  if (m == 1.0 || a == 0) return nullptr;
  // A document may hold any 32-bit brightness and contrast: the add term
  // is clamped before it becomes an integer.
  int32_t mult = int32_t(m), add = int32_t(std::clamp(a, -32768.0, 32767.0));
  return std::make_unique<SwfCxform>(true, true, mult, mult, mult, 256, add, add, add, 0);
}

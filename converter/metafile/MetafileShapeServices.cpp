/*
 * Recolours pixels whose channels are stored multiplied by their alpha. Each pixel is made grey
 * first if asked, then AdjustChannel divides the alpha out, applies brightness and contrast on a
 * 0..255 scale, and multiplies the alpha back in, overwriting the buffer.
 */
#include "converter/metafile/MetafileShapeServices.h"

#include <algorithm>
#include <cmath>

#include "converter/base/WException.h"
#include "converter/fonts/CFlashFontObj.h"
#include "converter/swf/SwfTag.h"

namespace {

double AdjustChannel(double v, double alpha, int brightness, int contrast, bool blackAndWhite) {
  double m = (brightness / 32767.0 + 1.0) * 127.5;
  double a = alpha > 0 ? alpha : 255.0;
  // Contrast spreads values around m: with brightness 0, contrast 32768, alpha 255 and v 200, r is
  // 127.5 + 0.5 * 72.5 = 163.75, stored as 163.
  double r = m + contrast / 65536.0 * (255.0 / a * v + brightness * 255.0 / 32767.0 - m);
  if (blackAndWhite) return r > 127.5 ? alpha : 0.0;
  return std::max(0.0, alpha * std::min(r, 255.0) / 255.0);
}

}  // namespace

void AdjustPictureColors(std::uint8_t* pixels, std::size_t count, int bytesPerPixel, int brightness,
                         int contrast, int alphaIndex, bool greyScale, bool blackAndWhite) {
  if (!pixels || bytesPerPixel < 3) return;
  int first = alphaIndex == 0 ? 1 : 0;
  // Index 3 with 3-byte pixels means no alpha byte, so 255 is used.
  bool hasAlpha = alphaIndex < bytesPerPixel;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = pixels + i * static_cast<std::size_t>(bytesPerPixel);
    double alpha = hasAlpha ? p[alphaIndex] : 255.0;
    if (hasAlpha && p[alphaIndex] == 0) continue;
    if (greyScale || blackAndWhite) {
      auto grey = static_cast<std::uint8_t>(0.299 * p[first] + 0.587 * p[first + 1] + 0.114 * p[first + 2]);
      p[first] = p[first + 1] = p[first + 2] = grey;
    }
    for (int c = 0; c < 3; ++c)
      p[first + c] =
          static_cast<std::uint8_t>(AdjustChannel(p[first + c], alpha, brightness, contrast, blackAndWhite));
  }
}

/*
 * Keeps one process-wide screen image for captures to copy; while none is stored, each capture
 * builds a black image of the metrics' size.
 */
#include "platform/ui/ScreenImage.h"

#include <optional>

#include "platform/ui/Metrics.h"

namespace platform::ui {

namespace {
std::optional<PixelImage> g_screen;
}

PixelImage::PixelImage(int w, int h, uint32_t fill)
    : width(w < 0 ? 0 : w), height(h < 0 ? 0 : h), pixels(size_t(width) * size_t(height), fill) {}

PixelImage CaptureScreen() {
  if (g_screen) return *g_screen;
  const Metrics& m = GetMetrics();
  return PixelImage(m.screenWidth, m.screenHeight);
}

void SetScreenImage(PixelImage image) {
  image.width = image.width < 0 ? 0 : image.width;
  image.height = image.height < 0 ? 0 : image.height;
  // Set and At index pixels by width and height, so the buffer must match them.
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  g_screen = std::move(image);
}

void ResetScreenImage() { g_screen.reset(); }

}  // namespace platform::ui

#pragma once
// What the screen shows, as a pixel buffer (0x00RRGGBB values, rows from
// the top). The headless toolkit has no real screen; tests set the image
// that a screen capture (the magnifier's snapshot) reads. Until set, the
// screen is black and as large as the metrics say.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::ui {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width × height

  PixelImage() = default;
  PixelImage(int w, int h, uint32_t fill = 0);
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Out of the image: 0 (black).
  uint32_t At(int x, int y) const {
    return Contains(x, y) ? pixels[size_t(y) * size_t(width) + size_t(x)] : 0;
  }
  void Set(int x, int y, uint32_t v) {
    if (Contains(x, y)) pixels[size_t(y) * size_t(width) + size_t(x)] = v;
  }
};

// A copy of the screen as it is now.
PixelImage CaptureScreen();
void SetScreenImage(PixelImage image);
// Back to a black screen of the metrics' size.
void ResetScreenImage();

}  // namespace platform::ui

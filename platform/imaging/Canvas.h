#pragma once
// A drawing surface in place of the Windows graphics library: paths of
// straight and quadratic pieces, filled with a colour or a picture and
// stroked, and layers merged whole or through a mask, onto 32-bit pixels.
// cairo's image surface does the drawing.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imaging/Image.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::imaging {

// x' = xx x + xy y + x0, y' = yx x + yy y + y0.
struct Affine {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
  static Affine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  // This transform first, then next.
  Affine Then(const Affine& next) const;
};

// An outline in the units of the canvas's transform. A piece added before
// any move starts at (0, 0).
class Path {
public:
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void QuadTo(double cx, double cy, double x, double y);
  void Close();
  bool Empty() const { return ops_.empty(); }

private:
  friend class Canvas;
  enum class Op : std::uint8_t { Move, Line, Cubic, Close };
  std::vector<Op> ops_;
  std::vector<double> points_;  // x, y: one point per move or line, three per cubic
  double x_ = 0, y_ = 0;        // the pen
  double startX_ = 0, startY_ = 0;
};

enum class FillRule { EvenOdd, NonZero };

class Canvas {
public:
  // A transparent surface; throws ImagingError when the size is refused by
  // the limits or the surface cannot be made.
  Canvas(int width, int height, const Limits& limits = {});
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Paths and pictures are drawn through this transform into pixels.
  void SetTransform(const Affine& toPixels) { transform_ = toPixels; }

  void Fill(const Path& path, std::uint32_t argb, FillRule rule = FillRule::EvenOdd);
  // Round caps and joins; a line thinner than a pixel is drawn one pixel
  // wide, as the Flash player draws it.
  void Stroke(const Path& path, double width, std::uint32_t argb);
  // A picture seen through the path: its pixel (u, v) lies at the point
  // pictureToUser maps it to. Past its edges the picture repeats (repeat) or
  // its edge pixels go on; smooth blends neighbouring pixels.
  void FillWithImage(const Path& path, const Image& picture, const Affine& pictureToUser, bool repeat,
                     bool smooth, FillRule rule = FillRule::EvenOdd);

  // What is drawn after BeginLayer goes into a layer of its own until
  // EndLayer merges it whole, or EndLayerMasked only where the mask path,
  // filled and (for a width above 0) stroked, covers. Layers nest.
  void BeginLayer();
  void EndLayer();
  void EndLayerMasked(const Path& mask, double strokeWidth, FillRule rule = FillRule::EvenOdd);
  int OpenLayers() const { return layers_; }

  // The pixels drawn so far (open layers are not part of them): Argb32,
  // straight alpha, marked as carrying alpha.
  std::unique_ptr<Image> Snapshot() const;

private:
  void Trace(const Path& path) const;
  double PixelScale() const;

  int width_, height_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  Affine transform_;
  int layers_ = 0;
};

}  // namespace platform::imaging

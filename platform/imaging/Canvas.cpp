#include "platform/imaging/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::imaging {

namespace {

cairo_matrix_t ToCairo(const Affine& a) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, a.xx, a.yx, a.xy, a.yy, a.x0, a.y0);
  return m;
}

void SetColour(cairo_t* cr, std::uint32_t argb) {
  cairo_set_source_rgba(cr, RedOf(argb) / 255.0, GreenOf(argb) / 255.0, BlueOf(argb) / 255.0,
                        AlphaOf(argb) / 255.0);
}

cairo_fill_rule_t CairoRule(FillRule rule) {
  return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// Coordinates far outside any surface are held where cairo's fixed-point
// numbers still hold them.
double Held(double v) {
  constexpr double kFar = 1 << 22;
  return std::isfinite(v) ? std::clamp(v, -kFar, kFar) : 0.0;
}

// A cairo image surface of the picture: native-endian premultiplied ARGB.
cairo_surface_t* SurfaceOf(const Image& picture) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.Width(), picture.Height());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const std::vector<std::uint32_t>& pixels = picture.Pixels();
  for (int y = 0; y < picture.Height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint32_t c = pixels[static_cast<std::size_t>(y) * picture.Width() + x];
      const unsigned a = AlphaOf(c);
      auto pre = [a](unsigned v) { return static_cast<std::uint8_t>((v * a + 127) / 255); };
      row[x] = Argb(static_cast<std::uint8_t>(a), pre(RedOf(c)), pre(GreenOf(c)), pre(BlueOf(c)));
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

Affine Affine::Then(const Affine& n) const {
  return {n.xx * xx + n.xy * yx, n.yx * xx + n.yy * yx, n.xx * xy + n.xy * yy,
          n.yx * xy + n.yy * yy, n.xx * x0 + n.xy * y0 + n.x0, n.yx * x0 + n.yy * y0 + n.y0};
}

void Path::MoveTo(double x, double y) {
  ops_.push_back(Op::Move);
  points_.insert(points_.end(), {x, y});
  x_ = startX_ = x, y_ = startY_ = y;
}

void Path::LineTo(double x, double y) {
  ops_.push_back(Op::Line);
  points_.insert(points_.end(), {x, y});
  x_ = x, y_ = y;
}

void Path::QuadTo(double cx, double cy, double x, double y) {
  // The cubic that traces the same curve.
  ops_.push_back(Op::Cubic);
  points_.insert(points_.end(), {x_ + 2.0 / 3 * (cx - x_), y_ + 2.0 / 3 * (cy - y_), x + 2.0 / 3 * (cx - x),
                                 y + 2.0 / 3 * (cy - y), x, y});
  x_ = x, y_ = y;
}

void Path::Close() {
  ops_.push_back(Op::Close);
  x_ = startX_, y_ = startY_;
}

Canvas::Canvas(int width, int height, const Limits& limits) : width_(width), height_(height) {
  CheckSize(width, height, limits);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    throw ImagingError("no drawing surface of " + std::to_string(width) + " x " + std::to_string(height));
  }
  cr_ = cairo_create(surface_);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::Trace(const Path& path) const {
  cairo_new_path(cr_);
  const cairo_matrix_t m = ToCairo(transform_);
  cairo_set_matrix(cr_, &m);
  const double* p = path.points_.data();
  for (Path::Op op : path.ops_) {
    switch (op) {
      case Path::Op::Move:
        cairo_move_to(cr_, Held(p[0]), Held(p[1]));
        p += 2;
        break;
      case Path::Op::Line:
        cairo_line_to(cr_, Held(p[0]), Held(p[1]));
        p += 2;
        break;
      case Path::Op::Cubic:
        cairo_curve_to(cr_, Held(p[0]), Held(p[1]), Held(p[2]), Held(p[3]), Held(p[4]), Held(p[5]));
        p += 6;
        break;
      case Path::Op::Close:
        cairo_close_path(cr_);
        break;
    }
  }
}

double Canvas::PixelScale() const {
  return std::sqrt(std::fabs(transform_.xx * transform_.yy - transform_.xy * transform_.yx));
}

void Canvas::Fill(const Path& path, std::uint32_t argb, FillRule rule) {
  if (path.Empty()) return;
  cairo_save(cr_);
  Trace(path);
  SetColour(cr_, argb);
  cairo_set_fill_rule(cr_, CairoRule(rule));
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Canvas::Stroke(const Path& path, double width, std::uint32_t argb) {
  if (path.Empty()) return;
  cairo_save(cr_);
  Trace(path);
  // The width is taken in pixels, where the path already lies.
  cairo_identity_matrix(cr_);
  const double pixels = width * PixelScale();
  cairo_set_line_width(cr_, std::isfinite(pixels) ? std::clamp(pixels, 1.0, 1e6) : 1.0);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr_, argb);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Canvas::FillWithImage(const Path& path, const Image& picture, const Affine& pictureToUser, bool repeat,
                           bool smooth, FillRule rule) {
  if (path.Empty() || picture.Width() <= 0 || picture.Height() <= 0) return;
  cairo_matrix_t toUser = ToCairo(pictureToUser);
  if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS) return;  // a picture squeezed to nothing
  cairo_surface_t* s = SurfaceOf(picture);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_matrix(pattern, &toUser);
  cairo_pattern_set_extend(pattern, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  cairo_save(cr_);
  Trace(path);
  cairo_set_source(cr_, pattern);
  cairo_set_fill_rule(cr_, CairoRule(rule));
  cairo_fill(cr_);
  cairo_restore(cr_);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(s);
}

void Canvas::BeginLayer() {
  cairo_push_group(cr_);
  ++layers_;
}

void Canvas::EndLayer() {
  if (layers_ == 0) return;
  --layers_;
  cairo_pop_group_to_source(cr_);
  cairo_paint(cr_);
}

void Canvas::EndLayerMasked(const Path& mask, double strokeWidth, FillRule rule) {
  if (layers_ == 0) return;
  --layers_;
  cairo_pattern_t* content = cairo_pop_group(cr_);
  cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
  if (!mask.Empty()) {
    Fill(mask, 0xFF000000, rule);
    if (strokeWidth > 0) Stroke(mask, strokeWidth, 0xFF000000);
  }
  cairo_pattern_t* coverage = cairo_pop_group(cr_);
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_source(cr_, content);
  cairo_mask(cr_, coverage);
  cairo_restore(cr_);
  cairo_pattern_destroy(coverage);
  cairo_pattern_destroy(content);
}

std::unique_ptr<Image> Canvas::Snapshot() const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  auto out = std::make_unique<Image>(width_, height_, PixelFormat::Argb32);
  out->SetHasAlpha(true);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t c = row[x];
      const unsigned a = AlphaOf(c);
      auto straight = [a](unsigned v) {
        return a == 0 ? std::uint8_t{0} : static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
      };
      out->SetPixel(x, y, Argb(static_cast<std::uint8_t>(a), straight(RedOf(c)), straight(GreenOf(c)),
                               straight(BlueOf(c))));
    }
  }
  return out;
}

}  // namespace platform::imaging

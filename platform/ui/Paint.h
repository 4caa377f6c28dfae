#pragma once
// The headless paint: what a window draws, kept as a list of shapes with
// their colours in client pixels, so that drawing can be checked as
// geometry. Colours are 0x00BBGGRR values; a negative colour means "none"
// (no pen or no brush).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

inline constexpr int64_t kNoColor = -1;

struct PaintOp {
  enum class Kind { kFill, kRectangle, kLine, kPolygon, kPixel, kText, kCopy, kGradient };
  Kind kind = Kind::kFill;
  Rect rect;                  // fill, rectangle, text, copy
  std::vector<Point> points;  // line (2), polygon, pixel (1)
  int64_t pen = kNoColor;     // outline or line colour
  int penWidth = 1;
  int64_t brush = kNoColor;  // fill colour
  std::u16string text;
  int64_t brushEnd = kNoColor;  // gradient: the colour at the right (or bottom) edge
  bool vertical = false;        // gradient: top to bottom
};

class PaintList {
public:
  void Clear() { ops_.clear(); }
  void Fill(Rect r, int64_t color) { Add({PaintOp::Kind::kFill, r, {}, kNoColor, 0, color, {}}); }
  // A rectangle drawn with a pen (outline) and a brush (inside).
  void Rectangle(Rect r, int64_t pen, int64_t brush, int penWidth = 1) {
    Add({PaintOp::Kind::kRectangle, r, {}, pen, penWidth, brush, {}});
  }
  void Line(Point a, Point b, int64_t pen, int penWidth = 1) {
    Add({PaintOp::Kind::kLine, {}, {a, b}, pen, penWidth, kNoColor, {}});
  }
  void Polygon(std::vector<Point> points, int64_t pen, int64_t brush, int penWidth = 1) {
    Add({PaintOp::Kind::kPolygon, {}, std::move(points), pen, penWidth, brush, {}});
  }
  void Pixel(Point p, int64_t color) { Add({PaintOp::Kind::kPixel, {}, {p}, color, 1, kNoColor, {}}); }
  void Text(Rect r, std::u16string text, int64_t color) {
    Add({PaintOp::Kind::kText, r, {}, color, 1, kNoColor, std::move(text)});
  }
  // A two-colour gradient over the rectangle, left to right (or top to
  // bottom when vertical).
  void Gradient(Rect r, int64_t from, int64_t to, bool vertical = false) {
    Add({PaintOp::Kind::kGradient, r, {}, kNoColor, 0, from, {}, to, vertical});
  }
  void Copy(Rect r) { Add({PaintOp::Kind::kCopy, r, {}, kNoColor, 0, kNoColor, {}}); }
  const std::vector<PaintOp>& Ops() const { return ops_; }
  std::vector<const PaintOp*> OfKind(PaintOp::Kind k) const {
    std::vector<const PaintOp*> out;
    for (const auto& op : ops_)
      if (op.kind == k) out.push_back(&op);
    return out;
  }

private:
  void Add(PaintOp op) { ops_.push_back(std::move(op)); }
  std::vector<PaintOp> ops_;
};

}  // namespace platform::ui

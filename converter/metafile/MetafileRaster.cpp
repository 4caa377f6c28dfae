// The painter that draws a metafile onto a canvas: the figures, bitmaps,
// texts and masks the vector painter would make SWF characters of, drawn
// as the Flash player draws those characters in the movies the converter
// writes (fills by the even-odd rule, round line ends, lines at least a
// pixel wide, bitmaps unsmoothed, as in movies of version 6, with their
// edges stretched past the rectangle, patterns repeated).
#include "converter/metafile/MetafileRaster.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "converter/fonts/CCodeTable.h"
#include "converter/fonts/StaticTextItem.h"
#include "converter/metafile/EmfInterpreter.h"
#include "converter/metafile/MetafilePainter.h"
#include "converter/metafile/WmfInterpreter.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfShapeRecords.h"
#include "platform/imaging/Canvas.h"

namespace img = platform::imaging;

namespace {

constexpr double kTwipsPerPixel = 20.0;
// A side past this cannot be a drawing surface.
constexpr int kMaxSide = 32767;

std::uint32_t Opaque(MfColor c) { return img::Argb(255, c.r, c.g, c.b); }

// The figure as the shape records would draw it: pieces that move nowhere
// (or curves whose control point sits on an end) are left out, and a
// closed figure ends with an edge back to its start.
void AddFigure(img::Path& path, const MfFigure& f) {
  path.MoveTo(f.startX, f.startY);
  long long x = f.startX, y = f.startY;
  for (const MfFigure::Piece& p : f.pieces) {
    if (p.curve) {
      if ((p.a == 0 && p.b == 0) || (p.c == 0 && p.d == 0)) continue;
      path.QuadTo(double(x + p.a), double(y + p.b), double(x + p.a + p.c), double(y + p.b + p.d));
      x += p.a + p.c, y += p.b + p.d;
    } else {
      if (p.a == 0 && p.b == 0) continue;
      x += p.a, y += p.b;
      path.LineTo(double(x), double(y));
    }
  }
  if (f.closed && (x != f.startX || y != f.startY)) path.LineTo(f.startX, f.startY);
}

img::Path PathOf(const std::vector<MfFigure>& figures) {
  img::Path path;
  for (const MfFigure& f : figures) AddFigure(path, f);
  return path;
}

// A decoded DIB as a picture: colour-mapped entries (RGBA) or 32-bit
// pixels (A, R, G, B).
std::unique_ptr<img::Image> ImageOf(const MfBitmap& bmp) {
  auto out = std::make_unique<img::Image>(std::max(bmp.width, 1), std::max(bmp.height, 1),
                                          img::PixelFormat::Argb32);
  out->SetHasAlpha(true);
  const std::size_t count = static_cast<std::size_t>(bmp.width) * std::max(bmp.height, 0);
  if (bmp.format == 3) {
    const std::size_t entry = bmp.colourTable.size() >= 4 * std::size_t(bmp.colourCount) ? 4 : 3;
    for (std::size_t i = 0; i < count && i < bmp.pixels.size(); ++i) {
      const std::size_t at = entry * bmp.pixels[i];
      if (at + entry > bmp.colourTable.size()) continue;
      const std::uint8_t* c = &bmp.colourTable[at];
      out->SetPixel(int(i % bmp.width), int(i / bmp.width), img::Argb(entry == 4 ? c[3] : 255, c[0], c[1], c[2]));
    }
  } else {
    for (std::size_t i = 0; i < count && 4 * i + 3 < bmp.pixels.size(); ++i) {
      const std::uint8_t* c = &bmp.pixels[4 * i];
      out->SetPixel(int(i % bmp.width), int(i / bmp.width), img::Argb(c[0], c[1], c[2], c[3]));
    }
  }
  return out;
}

// The affine transform of an SWF matrix.
img::Affine AffineOf(const SwfMatrix& m) {
  const double k = 1.0 / SwfMatrix::kOne;
  return {m.scaleX * k, m.rotateSkew0 * k, m.rotateSkew1 * k, m.scaleY * k, double(m.translateX),
          double(m.translateY)};
}

struct Point {
  double x, y;
};
Point Apply(const img::Affine& a, double x, double y) {
  return {a.xx * x + a.xy * y + a.x0, a.yx * x + a.yy * y + a.y0};
}

// A glyph's records (em 1024) traced into the path through the transform.
void AddGlyph(img::Path& path, const SwfShape& glyph, const img::Affine& toTwips) {
  std::int32_t penX = 0, penY = 0;
  SwfRect unused;
  for (const auto& record : glyph.Records()) {
    if (const auto* e = dynamic_cast<const SwfStraightEdge*>(record.get())) {
      penX += e->Dx(), penY += e->Dy();
      const Point p = Apply(toTwips, penX, penY);
      path.LineTo(p.x, p.y);
    } else if (const auto* c = dynamic_cast<const SwfCurvedEdge*>(record.get())) {
      const Point control = Apply(toTwips, penX + c->ControlDx(), penY + c->ControlDy());
      penX += c->ControlDx() + c->AnchorDx(), penY += c->ControlDy() + c->AnchorDy();
      const Point end = Apply(toTwips, penX, penY);
      path.QuadTo(control.x, control.y, end.x, end.y);
    } else if (dynamic_cast<const SwfStyleChangeRecord*>(record.get())) {
      record->UpdateBounds(penX, penY, unused);
      const Point p = Apply(toTwips, penX, penY);
      path.MoveTo(p.x, p.y);
    }
  }
}

class RasterPainter : public MetafilePainter {
public:
  RasterPainter(const MetafileParams& params, img::Canvas& canvas)
      : MetafilePainter(params, false), canvas_(canvas) {
    canvas_.SetTransform(img::Affine::Scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel));
  }

protected:
  void OutputFigures(const std::vector<MfFigure>& figures, const Paint& paint, bool) override {
    const img::Path path = PathOf(figures);
    if (paint.solid) {
      canvas_.Fill(path, Opaque(*paint.solid));
    } else if (paint.pattern) {
      if (const img::Image* tile = Bitmap(*paint.pattern))
        canvas_.FillWithImage(path, *tile, img::Affine::Scale(kTwipsPerPixel, kTwipsPerPixel), true, false);
    }
    if (paint.line) canvas_.Stroke(path, paint.lineWidth, Opaque(paint.lineColor));
  }

  std::uint16_t OutputBitmap(const MfBitmap& bmp, bool) override {
    if (bitmaps_.size() >= 0xFFFF) return 0;
    bitmaps_.push_back(ImageOf(bmp));
    return static_cast<std::uint16_t>(bitmaps_.size());
  }

  void OutputBitmapRect(std::uint16_t bitmapId, int x, int y, int w, int h, long long srcW,
                        long long srcH) override {
    const img::Image* picture = Bitmap(bitmapId);
    if (!picture || srcW <= 0 || srcH <= 0) return;
    img::Path rect;
    rect.MoveTo(x, y);
    rect.LineTo(double(x) + w, y);
    rect.LineTo(double(x) + w, double(y) + h);
    rect.LineTo(x, double(y) + h);
    rect.Close();
    const img::Affine toUser =
        img::Affine::Scale(double(w) / double(srcW), double(h) / double(srcH)).Then(img::Affine::Translate(x, y));
    canvas_.FillWithImage(rect, *picture, toUser, false, false);
    // A stretched bitmap is drawn once (pattern brushes keep theirs).
    bitmaps_[bitmapId - 1].reset();
  }

  void OutputText(TextRun& run) override {
    const double scale = run.height / 1024.0;
    const img::Affine placement = AffineOf(run.matrix);
    const std::vector<CCodeTable::Entry>& entries = run.table.Entries();
    img::Path path;
    long long sum = 0;
    for (char16_t ch : run.item.text) {
      int index = 0;
      std::int16_t advance = 0;
      run.table.GetGlyphInfo(ch, index, advance);
      if (index < 0) continue;
      // Where the text record puts the glyph: advances scaled to the
      // height, in whole twips, one after the other.
      const int scaled = std::clamp(static_cast<int>(static_cast<long long>(advance) * run.height / 1024), 0, 65535);
      if (std::size_t(index) < entries.size() && std::size_t(index) < run.glyphs.size() && run.glyphs[index]) {
        const img::Affine toTwips =
            img::Affine::Scale(scale, scale).Then(img::Affine::Translate(double(sum), 0)).Then(placement);
        AddGlyph(path, *run.glyphs[index], toTwips);
      }
      sum += scaled;
    }
    const SwfColor& c = run.item.color;
    canvas_.Fill(path, img::Argb(c.alpha, c.red, c.green, c.blue));
  }

  void OutputMaskStart() override { mask_.clear(); }
  void OutputMaskFigures(const std::vector<MfFigure>& figures) override {
    mask_.insert(mask_.end(), figures.begin(), figures.end());
  }
  void OutputMaskedBegin() override {
    if (layerOpen_) return;
    canvas_.BeginLayer();
    layerOpen_ = true;
  }
  // The mask shape's fill and its 20-twip outline.
  void OutputMaskApply() override {
    if (layerOpen_) canvas_.EndLayerMasked(PathOf(mask_), kTwipsPerPixel);
    layerOpen_ = false;
  }
  void OutputMaskDrop() override {
    if (layerOpen_) canvas_.EndLayer();
    layerOpen_ = false;
    mask_.clear();
  }

  std::unique_ptr<SwfDefineSprite> OutputFinish() override {
    const MetafileParams& p = Params();
    if (p.drawFrame) {
      const double w = (double(p.x1) - p.x0) * kTwipsPerPixel, h = (double(p.y1) - p.y0) * kTwipsPerPixel;
      img::Path frame;
      frame.MoveTo(0, 0);
      frame.LineTo(w, 0);
      frame.LineTo(w, h);
      frame.LineTo(0, h);
      frame.Close();
      const SwfColor& c = p.frameColor;
      canvas_.Stroke(frame, std::clamp(p.frameWidth * kTwipsPerPixel, 0.0, 65535.0),
                     img::Argb(255, c.red, c.green, c.blue));
    }
    return nullptr;
  }

private:
  const img::Image* Bitmap(std::uint16_t id) const {
    return id >= 1 && id <= bitmaps_.size() ? bitmaps_[id - 1].get() : nullptr;
  }

  img::Canvas& canvas_;
  std::vector<std::unique_ptr<img::Image>> bitmaps_;  // id 1 first
  std::vector<MfFigure> mask_;
  bool layerOpen_ = false;
};

template <class Interpret>
std::unique_ptr<img::Image> Rasterise(int width, int height, const img::Limits& limits, Interpret interpret) {
  const RasterSize size = FitRasterSize(width, height, limits);
  img::Canvas canvas(size.width, size.height, limits);
  MetafileParams params;
  params.x1 = float(size.width), params.y1 = float(size.height);  // points here: 20 twips a pixel
  {
    RasterPainter painter(params, canvas);
    interpret(painter);
    painter.Finish();
  }
  while (canvas.OpenLayers() > 0) canvas.EndLayer();
  return canvas.Snapshot();
}

}  // namespace

RasterSize FitRasterSize(double width, double height, const img::Limits& limits) {
  double w = std::isfinite(width) ? std::clamp(width, 1.0, double(kMaxSide)) : 1.0;
  double h = std::isfinite(height) ? std::clamp(height, 1.0, double(kMaxSide)) : 1.0;
  const double most = double(std::max<std::uint64_t>(limits.maxPixels, 1));
  if (w * h > most) {
    const double k = std::sqrt(most / (w * h));
    w = std::max(1.0, std::floor(w * k)), h = std::max(1.0, std::floor(h * k));
    // A side held at one pixel leaves the other to give way.
    w = std::max(1.0, std::min(w, std::floor(most / h)));
    h = std::max(1.0, std::min(h, std::floor(most / w)));
  }
  return {int(w), int(h)};
}

std::unique_ptr<img::Image> RasteriseWmf(std::span<const std::uint8_t> wmf, std::size_t headerOffset, int width,
                                         int height, const img::Limits& limits) {
  return Rasterise(width, height, limits,
                   [&](MetafilePainter& p) { WmfInterpreter(p).Run(wmf, headerOffset); });
}

std::unique_ptr<img::Image> RasteriseEmf(std::span<const std::uint8_t> emf, int width, int height,
                                         const img::Limits& limits) {
  return Rasterise(width, height, limits, [&](MetafilePainter& p) { EmfInterpreter(p).Run(emf); });
}

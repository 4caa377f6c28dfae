#include "narration/MagnifyGlassDlg.h"

#include <algorithm>

#include "platform/ui/Metrics.h"

namespace ui = platform::ui;

void MagnifyGlassDlg::Show() {
  const ui::Metrics& m = ui::GetMetrics();
  Show(m.screenWidth, m.screenHeight);
}

void MagnifyGlassDlg::Show(int screenWidth, int screenHeight) {
  screenWidth_ = std::max(screenWidth, 0);
  screenHeight_ = std::max(screenHeight, 0);
  open_ = true;
  captured_ = false;
  previous_.reset();
  SetBounds({0, 0, screenWidth_, screenHeight_});
  CustomWindow::Show(true);
  AttachPopup();  // topmost: every mouse step over the screen reaches it
  SetCursor(ui::CursorShape::kResource);
  // Still transparent: it shows the screen beneath.
  shown_ = ui::CaptureScreen();
}

void MagnifyGlassDlg::Close() {
  haveSnapshot_ = false;
  captured_ = false;
  open_ = false;
  previous_.reset();
  snapshot_ = {};
  shown_ = {};
  CustomWindow::Show(false);
  Detach();
}

void MagnifyGlassDlg::TakeSnapshot() {
  // The screen as it is, cut or padded to the screen size the window took.
  const ui::PixelImage screen = ui::CaptureScreen();
  snapshot_ = ui::PixelImage(screenWidth_, screenHeight_);
  for (int y = 0; y < screenHeight_; ++y)
    for (int x = 0; x < screenWidth_; ++x) snapshot_.Set(x, y, screen.At(x, y));
  shown_ = snapshot_;
}

namespace {
// The elliptic lens region of a lens rectangle (grown by one pixel to the
// right and bottom, as the region is built); pixel centres inside count.
bool InLens(const LensRect& r, int x, int y) {
  const double rx = (r.right + 1 - r.left) / 2.0, ry = (r.bottom + 1 - r.top) / 2.0;
  if (rx <= 0 || ry <= 0) return false;
  const double dx = (x + 0.5 - (r.left + rx)) / rx, dy = (y + 0.5 - (r.top + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}
}  // namespace

void MagnifyGlassDlg::RenderLens(const LensDrawing& d) {
  // Only what lies on the screen is drawn.
  const auto rows = [&](const LensRect& r, auto&& each) {
    for (int y = std::max(r.top, 0); y <= std::min(r.bottom, screenHeight_ - 1); ++y)
      for (int x = std::max(r.left, 0); x <= std::min(r.right, screenWidth_ - 1); ++x) each(x, y);
  };
  if (d.restore)
    rows(*d.restore, [&](int x, int y) {
      if (InLens(*d.restore, x, y) && !InLens(d.lens, x, y)) shown_.Set(x, y, snapshot_.At(x, y));
    });
  const LensRect& dst = d.destination;
  const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  if (dw <= 0 || dh <= 0 || d.sourceWidth <= 0 || d.sourceHeight <= 0) return;
  // The source square stretched onto [left, right) × [top, bottom).
  const LensRect cover{dst.left, dst.top, dst.right - 1, dst.bottom - 1};
  rows(cover, [&](int x, int y) {
    if (!InLens(d.lens, x, y)) return;
    const int sx = d.sourceX + int(int64_t(x - dst.left) * d.sourceWidth / dw);
    const int sy = d.sourceY + int(int64_t(y - dst.top) * d.sourceHeight / dh);
    shown_.Set(x, y, snapshot_.At(sx, sy));
  });
}

std::optional<LensDrawing> MagnifyGlassDlg::OnLeftButtonDown(int x, int y) {
  if (!open_) return std::nullopt;
  // A click on a shown lens takes a fresh snapshot of the screen in the
  // same window (the lens itself is hidden while it is taken).
  captured_ = true;
  haveSnapshot_ = true;
  ++snapshots_;
  previous_.reset();
  TakeSnapshot();
  SetCursor(ui::CursorShape::kNone);
  return DrawLens(x, y, true);
}

std::optional<LensDrawing> MagnifyGlassDlg::OnMouseMove(int x, int y) {
  if (!open_ || !captured_) return std::nullopt;
  return DrawLens(x, y, false);
}

std::optional<LensDrawing> MagnifyGlassDlg::DrawLens(int x, int y, bool first) {
  centreX_ = x;
  centreY_ = y;
  LensRect lens;
  lens.left = x - kLensSize / 2;
  lens.top = y - kLensSize / 2;
  lens.right = lens.left + kLensSize - 1;
  lens.bottom = lens.top + kLensSize - 1;
  if (!first && previous_ && *previous_ == lens) return std::nullopt;
  LensDrawing d;
  d.lens = lens;
  if (!first && previous_) d.restore = previous_;
  d.destination = lens;
  d.destination.right = std::min(lens.right, screenWidth_ - 1);
  d.destination.bottom = std::min(lens.bottom, screenHeight_ - 1);
  const int s = kLensSize / kZoom;
  d.sourceX = x - s / 2;
  d.sourceY = y - s / 2;
  d.sourceWidth = std::max(d.destination.right - d.destination.left, 0) / kZoom;
  d.sourceHeight = std::max(d.destination.bottom - d.destination.top, 0) / kZoom;
  previous_ = lens;
  if (haveSnapshot_) RenderLens(d);
  return d;
}

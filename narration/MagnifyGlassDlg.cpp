#include "narration/MagnifyGlassDlg.h"

#include <algorithm>

void MagnifyGlassDlg::Show(int screenWidth, int screenHeight) {
  screenWidth_ = std::max(screenWidth, 0);
  screenHeight_ = std::max(screenHeight, 0);
  open_ = true;
  captured_ = false;
  previous_.reset();
}

void MagnifyGlassDlg::Close() {
  haveSnapshot_ = false;
  captured_ = false;
  open_ = false;
  previous_.reset();
}

std::optional<LensDrawing> MagnifyGlassDlg::OnLeftButtonDown(int x, int y) {
  if (!open_) return std::nullopt;
  // A click on a shown lens takes a fresh snapshot of the screen in the
  // same window (the lens itself is hidden while it is taken).
  captured_ = true;
  haveSnapshot_ = true;
  ++snapshots_;
  previous_.reset();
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
  return d;
}

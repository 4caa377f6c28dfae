// The editor's screen magnifier: a window over the whole screen in which a
// round lens shows the screen under the mouse three times enlarged. The
// snapshot of the screen is taken at the first left click; a left click
// while the lens is shown takes a fresh snapshot in the same window; the
// right button closes it. The window is a top-level pop-up over the whole
// screen; what it shows is a pixel image: the snapshot with the lens drawn
// over it.
#pragma once

#include <optional>

#include "platform/ui/CustomWindow.h"
#include "platform/ui/ScreenImage.h"

struct LensRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const LensRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// One lens drawing: the lens rectangle, the part of the screen it covers
// (cut at the screen's last column and row) and the snapshot square
// stretched onto it.
struct LensDrawing {
  LensRect lens;
  LensRect destination;
  int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  // The previous lens, restored from the snapshot where the new one does
  // not cover it.
  std::optional<LensRect> restore;
};

class MagnifyGlassDlg : public platform::ui::CustomWindow {
public:
  static constexpr int kLensSize = 250;
  static constexpr int kZoom = 3;
  static constexpr int kCursorResource = 1214;

  MagnifyGlassDlg() = default;
  ~MagnifyGlassDlg() override { Close(); }

  // Opens the window over the screen of the metrics' size, or of the size
  // given.
  void Show();
  void Show(int screenWidth, int screenHeight);
  void Close();
  bool IsOpen() const { return open_; }
  bool IsCaptured() const { return captured_; }
  int SnapshotCount() const { return snapshots_; }

  // Mouse steps; a drawing when the lens is (re)drawn.
  std::optional<LensDrawing> OnLeftButtonDown(int x, int y);
  std::optional<LensDrawing> OnMouseMove(int x, int y);
  void OnRightButtonUp() { Close(); }

  std::optional<LensDrawing> DrawLens(int x, int y, bool first);

  // The window's steps (the window lies at the screen's origin).
  void OnLButtonDown(platform::ui::Point p, int keys) override { OnLeftButtonDown(p.x, p.y); }
  void OnMouseMove(platform::ui::Point p, int keys) override { OnMouseMove(p.x, p.y); }
  void OnRButtonUp(platform::ui::Point p, int keys) override { OnRightButtonUp(); }

  // What the window shows: the screen beneath until the first click, then
  // the snapshot with the lens. Empty once closed.
  const platform::ui::PixelImage& Shown() const { return shown_; }
  const platform::ui::PixelImage& Snapshot() const { return snapshot_; }

private:
  void TakeSnapshot();
  void RenderLens(const LensDrawing& d);
  platform::ui::PixelImage snapshot_;
  platform::ui::PixelImage shown_;

  bool open_ = false;
  bool captured_ = false;
  bool haveSnapshot_ = false;
  int snapshots_ = 0;
  int screenWidth_ = 0, screenHeight_ = 0;
  int centreX_ = 0, centreY_ = 0;
  std::optional<LensRect> previous_;
};

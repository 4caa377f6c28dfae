// The editor's screen magnifier: a window over the whole screen in which a
// round lens shows the screen under the mouse three times enlarged. The
// snapshot of the screen is taken at the first left click; a left click
// while the lens is shown takes a fresh snapshot in the same window; the
// right button closes it. This holds the magnifier's state and the lens
// geometry; the window layer paints what `DrawLens` answers.
#pragma once

#include <optional>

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

class MagnifyGlassDlg {
public:
  static constexpr int kLensSize = 250;
  static constexpr int kZoom = 3;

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

private:
  bool open_ = false;
  bool captured_ = false;
  bool haveSnapshot_ = false;
  int snapshots_ = 0;
  int screenWidth_ = 0, screenHeight_ = 0;
  int centreX_ = 0, centreY_ = 0;
  std::optional<LensRect> previous_;
};

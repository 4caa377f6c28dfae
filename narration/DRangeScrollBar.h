// A horizontal scroll bar over a range of doubles (the wave control's
// scroll range); the system bar underneath always runs from 0 to `kSteps`.
// As a window it paints its arrows, track and thumb, and turns clicks and
// thumb drags into the scroll notifications its owner handles.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/CustomWindow.h"

class DRangeScrollBar : public platform::ui::CustomWindow {
public:
  static constexpr uint32_t kSteps = 32767;
  static constexpr int kWindowId = 1065;

  // Scroll notification codes (as the platform's horizontal scroll codes).
  enum Code : int {
    kLineLeft = 0,
    kLineRight = 1,
    kPageLeft = 2,
    kPageRight = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
    kLeft = 6,
    kRight = 7,
    kEndScroll = 8,
  };

  DRangeScrollBar() : CustomWindow(kWindowId) {}

  // Both 0: the stored range stays and the bar stops scrolling (0 .. 0).
  void SetRange(double minimum, double maximum, bool redraw = true);
  // Clamps into the range; the previous position.
  double SetPos(double value, bool redraw = true);
  double GetPos() const { return position_; }
  void GetRange(double& minimum, double& maximum) const {
    minimum = minimum_;
    maximum = maximum_;
  }
  double GetTrackPos() const;
  // One step beyond the maximum (the minimum for an empty range).
  double GetUpperLimit() const;

  // The system bar's state.
  int SystemPos() const { return systemPos_; }
  int SystemMax() const { return systemMax_; }
  void SetSystemTrackPos(int pos) { trackPos_ = pos; }

  // The owner's handler of the notifications (code, system position: the
  // tracked one for thumb codes).
  std::function<void(int code, int systemPos)> onScroll;

  // Geometry in client pixels: the arrow buttons are square at both ends,
  // the thumb as wide as the bar is high (narrower when the track is).
  platform::ui::Rect LeftArrowRect() const;
  platform::ui::Rect RightArrowRect() const;
  platform::ui::Rect TrackRect() const;
  platform::ui::Rect ThumbRect() const;
  bool IsTracking() const { return tracking_; }

  void OnLButtonDown(platform::ui::Point p, int keys) override;
  void OnMouseMove(platform::ui::Point p, int keys) override;
  void OnLButtonUp(platform::ui::Point p, int keys) override;
  void OnPaint(platform::ui::PaintList& dc) override;

private:
  int ThumbWidth() const;
  int ThumbLeftFor(int systemPos) const;
  void Send(int code, int pos);

  double position_ = 0, maximum_ = 0, minimum_ = 0;
  int systemPos_ = 0, systemMax_ = 0, trackPos_ = 0;
  bool tracking_ = false;
  bool pressed_ = false;
  int grabOffset_ = 0;
};

// A horizontal scroll bar over a range of doubles (the wave control's
// scroll range); the system bar underneath always runs from 0 to `kSteps`.
#pragma once

#include <cstdint>

class DRangeScrollBar {
public:
  static constexpr uint32_t kSteps = 32767;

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

private:
  double position_ = 0, maximum_ = 0, minimum_ = 0;
  int systemPos_ = 0, systemMax_ = 0, trackPos_ = 0;
};

#include "narration/DRangeScrollBar.h"

#include <cmath>

void DRangeScrollBar::SetRange(double minimum, double maximum, bool) {
  if (minimum == 0 && maximum == 0) {
    systemMax_ = 0;
    systemPos_ = 0;
    return;
  }
  minimum_ = minimum;
  maximum_ = maximum;
  SetPos(position_, false);
  systemMax_ = int(kSteps);
}

double DRangeScrollBar::SetPos(double value, bool) {
  const double previous = position_;
  if (minimum_ == maximum_) {
    position_ = minimum_;
    return minimum_;
  }
  position_ = value <= minimum_ ? minimum_ : value >= maximum_ ? maximum_ : value;
  systemPos_ = int(std::trunc((position_ - minimum_) * kSteps / (maximum_ - minimum_)));
  return previous;
}

double DRangeScrollBar::GetTrackPos() const {
  return minimum_ + (double(trackPos_) / kSteps) * (maximum_ - minimum_);
}

double DRangeScrollBar::GetUpperLimit() const {
  return minimum_ != maximum_ ? maximum_ + (maximum_ - minimum_) / kSteps : minimum_;
}

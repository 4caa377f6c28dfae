/*
 * Maps a range of doubles onto an integer bar of kSteps steps and runs that bar as a painted,
 * mouse-driven window. SetRange and SetPos keep the double position and the system position in
 * step, and the geometry methods derive the arrows, track and thumb from the client rectangle and
 * these positions. Mouse handlers send codes through onScroll but leave position_ alone, so the
 * owner has to call SetPos to make a scroll take effect. During a drag the thumb follows
 * trackPos_, which GetTrackPos converts back to a double.
 */
#include "narration/DRangeScrollBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "narration/WConfiguration.h"

namespace ui = platform::ui;

void DRangeScrollBar::SetRange(double minimum, double maximum, bool redraw) {
  if (minimum == 0 && maximum == 0) {
    systemMax_ = 0;
    systemPos_ = 0;
    if (redraw) Invalidate();
    return;
  }
  minimum_ = minimum;
  maximum_ = maximum;
  // The old position is clamped into the new range and its system position recomputed; the repaint
  // waits until systemMax_ is set too.
  SetPos(position_, false);
  systemMax_ = int(kSteps);
  if (redraw) Invalidate();
}

double DRangeScrollBar::SetPos(double value, bool redraw) {
  const double previous = position_;
  if (minimum_ == maximum_) {
    position_ = minimum_;
    return minimum_;
  }
  position_ = value <= minimum_ ? minimum_ : value >= maximum_ ? maximum_ : value;
  // Truncates to whole steps: in a range of 0 to 10, position 2.5 gives 2.5 * 32767 / 10 =
  // 8191.75, so 8191. The equal-bounds case returned above, which keeps the divisor from being
  // zero.
  systemPos_ = int(std::trunc((position_ - minimum_) * kSteps / (maximum_ - minimum_)));
  if (redraw) Invalidate();
  return previous;
}

double DRangeScrollBar::GetTrackPos() const {
  return minimum_ + (double(trackPos_) / kSteps) * (maximum_ - minimum_);
}

double DRangeScrollBar::GetUpperLimit() const {
  return minimum_ != maximum_ ? maximum_ + (maximum_ - minimum_) / kSteps : minimum_;
}

// ---- the window ----

ui::Rect DRangeScrollBar::LeftArrowRect() const {
  const ui::Rect c = ClientRect();
  const int a = std::min(c.Height(), c.Width() / 2);
  return {0, 0, a, c.Height()};
}

ui::Rect DRangeScrollBar::RightArrowRect() const {
  const ui::Rect c = ClientRect();
  const int a = std::min(c.Height(), c.Width() / 2);
  return {c.Width() - a, 0, c.Width(), c.Height()};
}

ui::Rect DRangeScrollBar::TrackRect() const {
  return {LeftArrowRect().right, 0, RightArrowRect().left, ClientRect().Height()};
}

int DRangeScrollBar::ThumbWidth() const { return std::min(ClientRect().Height(), TrackRect().Width()); }

int DRangeScrollBar::ThumbLeftFor(int pos) const {
  const ui::Rect t = TrackRect();
  const int room = t.Width() - ThumbWidth();
  if (systemMax_ <= 0 || room <= 0) return t.left;
  pos = std::clamp(pos, 0, systemMax_);
  // Adding half of systemMax_ rounds to the nearest pixel, and the 64-bit product keeps a wide
  // track from overflowing.
  return t.left + int((int64_t(pos) * room + systemMax_ / 2) / systemMax_);
}

ui::Rect DRangeScrollBar::ThumbRect() const {
  // No thumb while the bar does not scroll.
  if (systemMax_ <= 0) return {};
  const int left = ThumbLeftFor(tracking_ ? trackPos_ : systemPos_);
  return {left, 0, left + ThumbWidth(), ClientRect().Height()};
}

void DRangeScrollBar::Send(int code, int pos) {
  if (onScroll) onScroll(code, pos);
}

void DRangeScrollBar::OnLButtonDown(ui::Point p, int) {
  if (systemMax_ <= 0) return;  // a bar without a range takes no clicks
  SetCapture();
  pressed_ = true;
  const ui::Rect thumb = ThumbRect();
  if (thumb.Contains(p)) {
    tracking_ = true;
    trackPos_ = systemPos_;
    // Remembers where inside the thumb the mouse took hold, so the thumb does not jump to the
    // pointer on the first move.
    grabOffset_ = p.x - thumb.left;
    Invalidate();
    return;
  }
  if (LeftArrowRect().Contains(p))
    Send(kLineLeft, systemPos_);
  else if (RightArrowRect().Contains(p))
    Send(kLineRight, systemPos_);
  else if (TrackRect().Contains(p))
    Send(p.x < thumb.left ? kPageLeft : kPageRight, systemPos_);
}

void DRangeScrollBar::OnMouseMove(ui::Point p, int) {
  if (!tracking_) return;
  const ui::Rect t = TrackRect();
  const int room = t.Width() - ThumbWidth();
  if (room <= 0) return;
  const int left = std::clamp(p.x - grabOffset_, t.left, t.left + room);
  // The inverse of ThumbLeftFor, truncated: with 200 pixels of room, a thumb 50 pixels along gives
  // 50 * 32767 / 200, so 8191.
  const int pos = int(int64_t(left - t.left) * systemMax_ / room);
  if (pos == trackPos_) return;
  trackPos_ = pos;
  Invalidate();
  Send(kThumbTrack, trackPos_);
}

void DRangeScrollBar::OnLButtonUp(ui::Point, int) {
  ReleaseCapture();
  if (!pressed_) return;
  pressed_ = false;
  if (tracking_) {
    // The owner reads the tracked position while the thumb code runs.
    Send(kThumbPosition, trackPos_);
    // From here ThumbRect uses systemPos_ again, so the thumb springs back unless the owner moved
    // the position in its handler.
    tracking_ = false;
    Invalidate();
  }
  Send(kEndScroll, systemPos_);
}

void DRangeScrollBar::OnPaint(ui::PaintList& dc) {
  constexpr int64_t kTrack = RGB(200, 200, 200), kFace = RGB(240, 240, 240), kEdge = RGB(160, 160, 160),
                    kArrow = RGB(0, 0, 0), kArrowGrey = RGB(160, 160, 160);
  const ui::Rect c = ClientRect();
  if (c.IsEmpty()) return;
  dc.Fill(TrackRect(), kTrack);
  const int64_t arrow = systemMax_ > 0 && IsEnabled() ? kArrow : kArrowGrey;
  for (const ui::Rect& r : {LeftArrowRect(), RightArrowRect()}) {
    dc.Rectangle(r, kEdge, kFace);
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2, s = std::max(r.Height() / 4, 1);
    // The left arrow's tip points left and the right one's right; the sign mirrors the same three
    // points.
    const int dir = r.left == 0 ? -1 : 1;
    dc.Polygon({{mx + dir * s, my}, {mx - dir * s, my - s}, {mx - dir * s, my + s}}, ui::kNoColor, arrow);
  }
  const ui::Rect thumb = ThumbRect();
  if (!thumb.IsEmpty()) dc.Rectangle(thumb, kEdge, kFace);
}

#include "narration/CMMWaveEditXCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "narration/CMarkerFlagList.h"
#include "narration/CWaveFile.h"

std::string RulerLabel(int64_t ms) {
  const int64_t seconds = ms / 1000;
  char text[32];
  if (seconds >= 60)
    std::snprintf(text, sizeof text, "%d:%02d", int(seconds / 60), int(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%d.0", int(seconds));
  return text;
}

std::vector<RulerMark> ComputeRulerMarks(double durationMs, int columns, double scroll, int width) {
  std::vector<RulerMark> marks;
  const double e = durationMs / (columns < 2 ? 1 : columns);
  if (e <= 0 || width <= 0) return marks;
  const double t0 = e * scroll / 2;
  int64_t f = 1;
  while (double(f) * 1000 / e < 50 && f < (int64_t(1) << 40)) f *= 2;
  const int64_t minor = f * 100, major = f * 1000;
  int64_t next = int64_t(std::floor(t0 / double(minor))) * minor;
  for (int x = 0; x < width; ++x) {
    const double t = t0 + x * e;
    // One mark per column at most: a column stands for e milliseconds.
    if (double(next) <= t) {
      RulerMark m;
      m.x = x;
      m.major = next % major == 0;
      if (m.major) m.label = RulerLabel(next);
      marks.push_back(std::move(m));
      while (double(next) <= t) next += minor;
    }
  }
  return marks;
}

std::string FlagCaption(const CMarkerFlagList& flags, int index) {
  if (index < 0 || index >= flags.GetCount()) return {};
  if (index == 0) return "Start of Slide Show";
  unsigned animations = 0, slides = 0;
  double last = 0, previous = 0;
  for (int i = 0; i <= index; ++i) {
    const CMarkerFlag& f = *flags.Get(i);
    if (f.kind == 3) {
      ++animations;
    } else if (f.kind >= 4 && f.kind <= 6) {
      animations = 0;
      ++slides;
      previous = last;
      last = f.position;
    }
  }
  const CMarkerFlag& hit = *flags.Get(index);
  char text[64];
  if (hit.kind == 3) {
    std::snprintf(text, sizeof text, "Animation %u", animations);
    return text;
  }
  if (hit.kind < 4 || hit.kind > 6) return {};
  // The show's start flag counts as a slide flag of its own.
  const unsigned slide = hit.kind == 5 ? slides : slides - 1;
  if (hit.autoTransition) {
    const int seconds = int((last - previous) * flags.msPerUnit / 1000);
    std::snprintf(text, sizeof text, "End of Slide %u, [%02d:%02d]", slide, seconds / 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "End of Slide %u", slide);
  }
  return text;
}

void CMMWaveEditXCtrl::SetSound(const CWaveFile& sound, bool load) {
  if (!view_.SetSound(sound)) throw std::runtime_error("Error while building the peak file!");
  if (load && !view_.LoadColumns()) throw std::runtime_error("Error while loading peaks to memory!");
  Repaint();
}

void CMMWaveEditXCtrl::SetScroll(double scroll, bool redraw) {
  view_.SetScroll(scroll);
  if (redraw) Repaint();
}

namespace {
constexpr int kBandHeight = 20;
}

int CMMWaveEditXCtrl::FlagColumn(const CMarkerFlag& flag) const {
  return int(std::floor(view_.GetColumnCount() * flag.position * 0.0001 - view_.GetScroll() / 2 + 0.5));
}

int CMMWaveEditXCtrl::HitTestFlag(int x, int y) const {
  if (!flags_ || y < 0 || y >= kBandHeight) return -1;
  for (int i = 0; i < flags_->GetCount(); ++i) {
    const CMarkerFlag& f = *flags_->Get(i);
    const int fx = FlagColumn(f);
    if (x >= fx - 4 && x <= fx + 5 && y <= kBandHeight - 4 * f.GetLevel()) return i;
  }
  return -1;
}

double CMMWaveEditXCtrl::PointFraction(int x) const {
  const int columns = view_.GetColumnCount();
  if (columns <= 0) return 0;
  return std::clamp((x + view_.GetScroll() / 2) / columns, 0.0, 1.0);
}

void CMMWaveEditXCtrl::MoveSelectionTo(double p) {
  const double start = view_.RawSelectionStart(), end = view_.RawSelectionEnd();
  if (p <= start)
    view_.SetSelection(p, end);
  else if (std::fabs(p - end) < std::fabs(p - start))
    view_.SetSelection(start, p);
  else
    view_.SetSelection(p, end);
  view_.SetCursorFraction(view_.RawSelectionStart());
}

void CMMWaveEditXCtrl::OnLeftButtonDown(int x, int y, bool shift) {
  if (disabled_) return;
  const int hit = HitTestFlag(x, y);
  if (hit >= 0) {
    dragged_ = flags_->Get(hit);
    dragged_->dragging = true;
    dragged_->savedPosition = dragged_->position;
    return;
  }
  if (!selectionAllowed_ && !shift) return;
  const int columns = view_.GetColumnCount();
  const double p = shift ? view_.GetCursorFraction() : PointFraction(x);
  double lo, hi;
  view_.GetScrollRange(lo, hi);  // brings the drag tolerance up to date
  const double tolerance = columns > 0 ? view_.GetDragTolerance() / columns : 0;
  const double start = view_.RawSelectionStart(), end = view_.RawSelectionEnd();
  if (start < 0 || (std::fabs(p - start) > tolerance && std::fabs(p - end) > tolerance))
    view_.SetSelection(std::min(p, 1.0), std::min(p, 1.0));
  else if (std::fabs(p - start) < std::fabs(p - end))
    view_.SetSelection(p, end);
  else
    view_.SetSelection(start, p);
  view_.SetCursorFraction(view_.RawSelectionStart());
  selecting_ = true;
  Repaint();
}

void CMMWaveEditXCtrl::OnMouseMove(int x, int y, bool leftDown) {
  if (disabled_) return;
  const int width = view_.GetClientWidth();
  const bool inside = x >= 0 && x < width && y >= 0 && (clientHeight_ <= 0 || y < clientHeight_);
  if (dragged_) {
    if (!inside) {
      Notify(x < 0 ? kWaveNoticeLeftEdge : kWaveNoticeRightEdge);
      return;
    }
    Notify(kWaveNoticeMoved);
    flags_->MoveFlag(dragged_, view_.PixelToUnits(x));
    Repaint();
    return;
  }
  if (!inside) {
    if (leftDown) Notify(x < 0 ? kWaveNoticeLeftEdge : kWaveNoticeRightEdge);
    return;
  }
  Notify(kWaveNoticeMoved);
  if (y >= kBandHeight) {
    caption_.clear();
    if (leftDown && selecting_) {
      MoveSelectionTo(PointFraction(x));
      Repaint();
    }
    return;
  }
  const int hit = HitTestFlag(x, y);
  caption_ = hit >= 0 ? FlagCaption(*flags_, hit) : std::string();
}

void CMMWaveEditXCtrl::OnLeftButtonUp(int x, int y) {
  if (disabled_) return;
  if (dragged_) {
    Notify(kWaveNoticeFlagDropped);
    dragged_ = nullptr;
    Repaint();
    return;
  }
  if (selecting_) {
    selecting_ = false;
    if (selectionAllowed_) MoveSelectionTo(PointFraction(x));
    Notify(kWaveNoticeMoved);
  }
}

void CMMWaveEditXCtrl::OnRightButtonDown(int x, int y) {
  const int hit = HitTestFlag(x, y);
  CMarkerFlag* flag = hit >= 0 ? flags_->Get(hit) : nullptr;
  rightClicked_ = flag && flag->kind == 4 ? flag : nullptr;
  if (flag) Repaint();
}

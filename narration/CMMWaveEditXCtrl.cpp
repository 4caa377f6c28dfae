/*
 * Draws the waveform with its ruler, marker flags, play cursor and caption, and turns mouse input
 * into flag drags, divider drags and selections. Positions take three forms: pixels in the window,
 * fractions of the whole sound for selection and cursor, and flag units of one ten-thousandth of
 * the sound. The column count and scroll of view_ link them, with scroll counted in half columns.
 * A button press picks one kind of drag, moves carry it on, and the release ends it. Changes reach
 * the owner through Notify, and the picture through Repaint and OnPaint.
 */
#include "narration/CMMWaveEditXCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "narration/CMarkerFlagList.h"
#include "narration/CWaveFile.h"

// Parts of a second are cut off: 75000 gives "1:15" and 7500 gives "7.0". The ruler labels only
// multiples of 1000 ms, so it loses nothing.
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
  // Scroll 200 hides 100 columns, so the left edge shows the time 100 * e.
  const double t0 = e * scroll / 2;
  // Doubles the spacing until major marks are at least 50 pixels apart. For 60000 ms over 600
  // columns e is 100, and f goes 1, 2, 4, 8, giving 10, 20, 40, 80 pixels: major marks every 8000
  // ms and minor ones every 800. The cap ends the loop when e is huge.
  int64_t f = 1;
  while (double(f) * 1000 / e < 50 && f < (int64_t(1) << 40)) f *= 2;
  const int64_t minor = f * 100, major = f * 1000;
  // Starts at the last minor multiple at or before the left edge, so marks stay tied to multiples
  // of the spacing while scrolling.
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
  // Animation numbers restart at each slide flag, and last and previous follow the two latest
  // slide flags. Kinds 4, 3, 3, 4 at 0, 1000, 2000, 5000 with 13 ms per unit give "Animation 2"
  // for index 2. Index 3, with autoTransition set, gives "End of Slide 1, [01:05]", from 5000 * 13
  // / 1000 = 65 seconds.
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

void CMMWaveEditXCtrl::SetConfiguration(const WConfiguration* configuration) {
  // The pointer itself is kept, so the configuration must stay alive while the control uses it;
  // null leaves the present colours.
  configuration_ = configuration;
  if (!configuration) return;
  colors_.background = configuration->GetBackgroundColor();
  colors_.wave = configuration->GetWaveColor();
  colors_.playPosition = configuration->GetPlayPositionColor();
  colors_.slideMarker = configuration->GetSlideMarkerColor();
  colors_.animMarker = configuration->GetAnimMarkerColor();
  colors_.selection = configuration->GetSelectionColor();
  Repaint();
}

void CMMWaveEditXCtrl::Place(platform::ui::Rect bounds) {
  SetBounds(bounds);
  SetClientSize(bounds.Width(), bounds.Height());
  Repaint();
}

void CMMWaveEditXCtrl::SetSound(const CWaveFile& sound, bool load) {
  // A negative ratio means not chosen yet. EnsureDivider then decides again by the new sound's
  // channels.
  dividerRatio_ = -1;
  dividerFixed_ = false;
  draggingDivider_ = false;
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

// With 1000 columns, position 2500 and scroll 100 the flag is at 250 - 50 = pixel 200. The result
// may lie outside the window, and callers check for that.
int CMMWaveEditXCtrl::FlagColumn(const CMarkerFlag& flag) const {
  return int(std::floor(view_.GetColumnCount() * flag.position * 0.0001 - view_.GetScroll() / 2 + 0.5));
}

int CMMWaveEditXCtrl::HitTestFlag(int x, int y) const {
  if (!flags_ || y < 0 || y >= kBandHeight) return -1;
  for (int i = 0; i < flags_->GetCount(); ++i) {
    const CMarkerFlag& f = *flags_->Get(i);
    const int fx = FlagColumn(f);
    // The area matches the painted shape: 4 pixels to the left, 5 to the right, and a tip 4 pixels
    // higher per level. At level 1 the flag reacts down to y 16, leaving the strip below to a
    // lower-level flag at the same place. Among overlapping flags the first in the list wins.
    if (x >= fx - 4 && x <= fx + 5 && y <= kBandHeight - 4 * f.GetLevel()) return i;
  }
  return -1;
}

// The reverse of FlagColumn, as a fraction: pixel 200 at scroll 100 over 1000 columns is 0.25.
// Points beyond the sound are held to 0 or 1.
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
  // Capture keeps moves and the release coming when the pointer leaves the window in a drag.
  SetCapture();
  const int hit = HitTestFlag(x, y);
  if (hit >= 0) {
    dragged_ = flags_->Get(hit);
    dragged_->dragging = true;
    // CMarkerMoveAction reads this as the place to return to on undo.
    dragged_->savedPosition = dragged_->position;
    SetCursor(platform::ui::CursorShape::kHand);
    return;
  }
  // NearDivider is false while the ratio is unset, so it must be chosen first.
  EnsureDivider();
  if (NearDivider(y)) {
    draggingDivider_ = true;
    SetCursor(platform::ui::CursorShape::kSizeNS);
    return;
  }
  if (!selectionAllowed_ && !shift) return;
  const int columns = view_.GetColumnCount();
  // With shift the selection works from the play cursor, not the clicked point, and is allowed
  // even when selecting is otherwise off.
  const double p = shift ? view_.GetCursorFraction() : PointFraction(x);
  double lo, hi;
  view_.GetScrollRange(lo, hi);  // brings the drag tolerance up to date
  const double tolerance = columns > 0 ? view_.GetDragTolerance() / columns : 0;
  const double start = view_.RawSelectionStart(), end = view_.RawSelectionEnd();
  // A press near an existing edge takes hold of that edge; any other press, or having no
  // selection, starts an empty one at p. A drag tolerance of 5 over 1000 columns reaches 0.005 to
  // either side of an edge.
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
  // The class cursor unless this move shows another.
  SetCursor(dragged_ ? platform::ui::CursorShape::kHand : platform::ui::CursorShape::kArrow);
  if (draggingDivider_ || NearDivider(y)) SetCursor(platform::ui::CursorShape::kSizeNS);
  if (draggingDivider_) {
    // The divider follows the pointer within the wave area.
    if (inside && WaveHeight() > 0) {
      dividerRatio_ = std::clamp(double(y - kBandHeight) / WaveHeight(), 0.0, 1.0);
      Repaint();
    }
    return;
  }
  if (dragged_) {
    // Outside the window the flag stays where it is and the owner only gets an edge notice.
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
    // Leaving the flag band removes the caption, with a repaint only if one was showing.
    if (!caption_.empty()) Repaint();
    caption_.clear();
    if (leftDown && selecting_) {
      MoveSelectionTo(PointFraction(x));
      Repaint();
    }
    return;
  }
  const int hit = HitTestFlag(x, y);
  const std::string caption = hit >= 0 ? FlagCaption(*flags_, hit) : std::string();
  if (hit >= 0) {
    SetCursor(platform::ui::CursorShape::kHand);
    captionX_ = FlagColumn(*flags_->Get(hit)) + 20;
  }
  // Compared with the old text first, so moving along one flag does not repaint each time.
  if (caption != caption_) Repaint();
  caption_ = caption.substr(0, 59);
}

void CMMWaveEditXCtrl::OnLeftButtonUp(int x, int y) {
  if (disabled_) return;
  ReleaseCapture();
  if (draggingDivider_) {
    draggingDivider_ = false;
    Repaint();
    return;
  }
  if (dragged_) {
    SetCursor(platform::ui::CursorShape::kHand);
    // The owner finds the flag still marked as dragged and ends the drag.
    Notify(kWaveNoticeFlagDropped);
    dragged_ = nullptr;
    Repaint();
    return;
  }
  if (selecting_) {
    selecting_ = false;
    if (selectionAllowed_) MoveSelectionTo(PointFraction(x));
    Notify(kWaveNoticeMoved);
    Repaint();
  }
}

void CMMWaveEditXCtrl::OnLButtonDown(platform::ui::Point p, int keys) {
  OnLeftButtonDown(p.x, p.y, (keys & platform::ui::kMkShift) != 0);
}

void CMMWaveEditXCtrl::OnLButtonUp(platform::ui::Point p, int) { OnLeftButtonUp(p.x, p.y); }

void CMMWaveEditXCtrl::OnRButtonDown(platform::ui::Point p, int) { OnRightButtonDown(p.x, p.y); }

void CMMWaveEditXCtrl::OnRButtonUp(platform::ui::Point p, int) {
  if (onContextMenu) onContextMenu(p.x, p.y);
}

void CMMWaveEditXCtrl::OnMouseMove(platform::ui::Point p, int keys) {
  OnMouseMove(p.x, p.y, (keys & platform::ui::kMkLButton) != 0);
}

void CMMWaveEditXCtrl::OnRightButtonDown(int x, int y) {
  const int hit = HitTestFlag(x, y);
  CMarkerFlag* flag = hit >= 0 ? flags_->Get(hit) : nullptr;
  // Only a flag of kind 4 is remembered; a right click anywhere else clears the earlier one.
  rightClicked_ = flag && flag->kind == 4 ? flag : nullptr;
  if (flag) Repaint();
}

// ---- layout and painting ----

namespace {
namespace ui = platform::ui;
constexpr int64_t kQuarterLine = RGB(150, 150, 150);
constexpr int64_t kCentreLine = RGB(255, 255, 255);
constexpr int64_t kBandFace = RGB(148, 149, 159);
constexpr int64_t kFrameGrey = RGB(100, 100, 100);
constexpr int64_t kFlagOuterFrame = RGB(220, 220, 220);
constexpr int64_t kFlagInnerFrame = RGB(50, 50, 50);
constexpr int64_t kBlack = RGB(0, 0, 0);
constexpr int64_t kWhite = RGB(255, 255, 255);
constexpr int kRulerHeight = 20;
constexpr int kCaptionTop = 35;
constexpr int kCaptionCharWidth = 6;  // the 13-pixel caption font
constexpr int kCaptionTextHeight = 13;

// Halves go up for negative values too: -2.5 gives -2, where std::round gives -3. Rounding
// therefore stays even across zero.
int Round(double v) { return int(std::floor(v + 0.5)); }
}  // namespace

void CMMWaveEditXCtrl::EnsureDivider() {
  if (dividerRatio_ >= 0) return;
  // A mono sound gives the whole wave area to one channel and locks the divider; stereo starts at
  // half and can be dragged.
  dividerFixed_ = !view_.IsStereo();
  dividerRatio_ = dividerFixed_ ? 1.0 : 0.5;
}

int CMMWaveEditXCtrl::DividerY() const {
  // The same defaults as EnsureDivider, used without storing them because this method is const.
  const double r = dividerRatio_ < 0 ? (view_.IsStereo() ? 0.5 : 1.0) : dividerRatio_;
  return Round(WaveHeight() * r + kBandHeight);
}

bool CMMWaveEditXCtrl::NearDivider(int y) const {
  return dividerRatio_ >= 0 && !dividerFixed_ && std::abs(y - DividerY()) <= 1;
}

ui::Rect CMMWaveEditXCtrl::ChannelRect(int channel) const {
  const int width = view_.GetClientWidth();
  const double r = dividerRatio_ < 0 ? (view_.IsStereo() ? 0.5 : 1.0) : dividerRatio_;
  const int first = Round(WaveHeight() * r);
  // With a wave height of 200 and ratio 0.25, the first channel covers y 20 to 70 and the second
  // 70 to 220.
  if (channel == 0) return {0, kBandHeight, width, kBandHeight + first};
  // For mono the second channel is an empty strip at the bottom of the first, so RulerRect can use
  // its bottom edge in both cases.
  if (!view_.IsStereo()) return {0, kBandHeight + first, width, kBandHeight + first};
  const int second = Round(WaveHeight() * (1 - r));
  return {0, kBandHeight + first, width, kBandHeight + first + second};
}

ui::Rect CMMWaveEditXCtrl::RulerRect() const {
  const int top = ChannelRect(1).bottom;
  return {0, top, view_.GetClientWidth(), top + kRulerHeight};
}

int CMMWaveEditXCtrl::CursorColumn() const {
  const int width = view_.GetClientWidth();
  const double x = view_.GetColumnCount() * view_.GetCursorFraction() - view_.GetScroll() / 2;
  if (x < 0) return 0;
  if (x >= width) return width - 1;
  // While following the playback the cursor stays at the centre until it
  // runs a quarter width past it.
  if (follow_ && x < width / 2 + width / 4) return width / 2;
  return int(x);
}

ui::Rect CMMWaveEditXCtrl::CaptionBox() const {
  if (caption_.empty()) return {};
  const int w = int(caption_.size()) * kCaptionCharWidth + 5;
  int left = captionX_;
  const int width = view_.GetClientWidth();
  // Shifts the box left so it ends at the window edge: 11 characters take 71 pixels, so at 350 in
  // a width of 400 it moves to 329.
  if (left + w > width) left = std::max(0, width - w);
  return {left, kCaptionTop, left + w, kCaptionTop + kCaptionTextHeight};
}

void CMMWaveEditXCtrl::PaintChannel(ui::PaintList& dc, ui::Rect r,
                                    const std::vector<uint16_t>& columns) const {
  dc.Fill(r, colors_.background);
  const int count = view_.GetColumnCount();
  const double half = view_.GetScroll() / 2;
  double s, e;
  if (view_.GetSelection(s, e)) {
    // The selection is cut to the visible part, and one scrolled fully out of view leaves x1 <= x0
    // and paints nothing.
    const int x0 = std::max(Round(count * s - half), 0);
    const int x1 = std::min(Round(count * e - half), r.right);
    if (x1 > x0) dc.Fill({x0, r.top, x1, r.bottom}, colors_.selection);
  }
  const int h = r.Height();
  const int mid = r.top + h / 2;
  dc.Line({0, mid - h / 4}, {r.right, mid - h / 4}, kQuarterLine);
  dc.Line({0, mid + h / 4}, {r.right, mid + h / 4}, kQuarterLine);
  dc.Line({0, mid}, {r.right, mid}, kCentreLine);
  // From the middle of the left edge, down each visible column from its
  // maximum to its minimum.
  ui::Point at{0, mid};
  const int first = int(half);
  for (int x = 0; x < r.right; ++x) {
    const size_t c = size_t(first + x);
    // Each column holds two values, at 2c and 2c + 1. Drawing stops where they run out, so a short
    // or empty list leaves only the background, selection and guide lines.
    if (first + x < 0 || 2 * c + 1 >= columns.size()) break;
    for (int k = 0; k < 2; ++k) {
      // The value 0 lies on the bottom edge and 65535 on the top. In a channel from y 20 to 220,
      // 32768 comes to 120, the centre line.
      const ui::Point to{x, Round(r.bottom - columns[2 * c + size_t(k)] * double(h) / 65535)};
      dc.Line(at, to, colors_.wave);
      // The point carries over to the next column, which joins the columns into one unbroken line.
      at = to;
    }
  }
}

void CMMWaveEditXCtrl::PaintRuler(ui::PaintList& dc, ui::Rect r) const {
  dc.Fill(r, kBandFace);
  const int h = r.Height();
  for (const RulerMark& m :
       ComputeRulerMarks(view_.GetDurationMs(), view_.GetColumnCount(), view_.GetScroll(), r.Width())) {
    dc.Line({m.x, r.top}, {m.x, r.top + (m.major ? h / 2 : h / 3)}, kBlack);
    if (m.major)
      dc.Text({m.x + 2, r.top + h / 3, m.x + 102, r.bottom - h / 6},
              std::u16string(m.label.begin(), m.label.end()), kWhite);
  }
  dc.Rectangle(r, kFrameGrey, ui::kNoColor);
}

void CMMWaveEditXCtrl::PaintFlags(ui::PaintList& dc) const {
  const int width = view_.GetClientWidth();
  const int waveBottom = clientHeight_ - kRulerHeight;
  dc.Fill({0, 0, width, kBandHeight}, kBandFace);
  for (int i = 0; i < flags_->GetCount(); ++i) {
    const CMarkerFlag& f = *flags_->Get(i);
    if (f.kind < 3 || f.kind > 6) continue;
    const int x = FlagColumn(f);
    // A flag whose own column is out of view is skipped whole, along with its line.
    if (x < 0 || x >= width) continue;
    const int level = f.GetLevel();
    const bool animation = f.kind == 3;
    // These lower the two top corners of an animation flag by different amounts, giving it a
    // slanted top; other flags stay flat.
    const int t0 = animation ? 7 : 0, t1 = animation ? 4 : 0;
    std::vector<ui::Point> shape{
        {x - 4, t0}, {x + 5, t1}, {x + 5, 15 - 4 * level}, {x, 20 - 4 * level}, {x - 4, 15 - 4 * level}};
    // The filled shape with the wide light frame goes first, so the thin dark frame drawn next
    // stays visible on top.
    dc.Polygon(shape, kFlagOuterFrame, f.color, 2);
    dc.Polygon(shape, kFlagInnerFrame, ui::kNoColor, 1);
    const int64_t colour = animation ? colors_.animMarker : colors_.slideMarker;
    const int pen = std::max(f.lineWidth, 1);
    if (f.lineStyle == 0) {
      dc.Line({x, kBandHeight}, {x, waveBottom}, colour, pen);
      continue;
    }
    const int dash = f.lineStyle == 1 ? 5 : 2, step = f.lineStyle == 1 ? 9 : 4;
    // Style 1 draws 5 pixels and skips 4; other non-zero styles draw 2 and skip 2. A dash that
    // would run into the ruler is left out, not shortened.
    for (int y = kBandHeight; y + dash <= waveBottom; y += step) dc.Line({x, y}, {x, y + dash}, colour, pen);
  }
  dc.Rectangle({0, 0, width, kBandHeight}, kFrameGrey, ui::kNoColor);
}

void CMMWaveEditXCtrl::OnPaint(ui::PaintList& dc) {
  const int width = view_.GetClientWidth();
  if (width <= 0 || clientHeight_ <= 0) return;
  // The divider must be settled before the rectangles below are computed. After that, each step
  // paints over the earlier ones, which puts the cursor above waves and flags, and the caption
  // above the cursor.
  EnsureDivider();
  PaintChannel(dc, ChannelRect(0), view_.LeftColumns());
  if (view_.IsStereo()) PaintChannel(dc, ChannelRect(1), view_.RightColumns());
  PaintRuler(dc, RulerRect());
  if (flags_) PaintFlags(dc);
  const int cx = CursorColumn();
  dc.Line({cx, kBandHeight}, {cx, clientHeight_}, colors_.playPosition, 3);
  if (!caption_.empty()) {
    const ui::Rect box = CaptionBox();
    dc.Rectangle(box, kBlack, kWhite);
    dc.Text(box, std::u16string(caption_.begin(), caption_.end()), kBlack);
  }
  // Only a divider that can be dragged is shown, so mono sounds have no line here.
  if (!dividerFixed_) {
    const int y = DividerY();
    dc.Fill({0, y - 1, width, y + 1}, kFrameGrey);
  }
  // Drawn off screen, shown in one copy.
  dc.Copy({0, 0, width, clientHeight_});
}

/*
 * Places the close, maximize and minimize buttons in a window's caption, tracks the pointer over
 * them and turns a press and release on one button into a system command. UpdateCaptionButtons has
 * to run first, as there is nothing to hit before it. Mouse moves reach Track, which sets hot_;
 * OnLButtonDown copies hot_ to pressed_, and OnLButtonUp clears both. Button rectangles are in
 * window coordinates, so client and screen points go through ClientToFrame before they are
 * compared.
 */
#include "shared/DFrameImpl.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Metrics.h"

using platform::ui::GetMetrics;
using platform::ui::Point;
using platform::ui::Rect;

namespace {
bool ManagerDrawsCaptions() { return platform::ui::CurrentVisualManager().DrawsCaptions(); }
}  // namespace

DFrameImpl::DFrameImpl(platform::ui::Window* window) : window_(window), fullScreen_(this) {}

bool DFrameImpl::OnNcPaint() {
  if (!ManagerDrawsCaptions()) return false;
  ++paints_;  // caption, border and buttons (or only redraw_) are drawn here
  return true;
}

int DFrameImpl::OnNcActivate(bool active) {
  if (!window_->IsVisible()) return 0;
  int answer = ManagerDrawsCaptions() ? 1 : 0;
  if (ManagerDrawsCaptions()) window_->RedrawFrame();
  (void)active;
  return answer;
}

void DFrameImpl::UpdateCaptionButtons() {
  if (!ManagerDrawsCaptions()) return;
  uint32_t style = window_->Style();
  // Buttons are created once, from the style at that moment. Later calls only move them, which
  // keeps their hot and pressed flags; a style changed afterwards adds or removes no button.
  if (buttons_.empty()) {
    auto add = [&](int hit) {
      CaptionButton b;
      b.hit = hit;
      buttons_.push_back(b);
    };
    add(kHitCaptionClose);
    if (style & platform::ui::kWsMaximizeBox) add(kHitCaptionMaximize);
    if (style & platform::ui::kWsMinimizeBox) add(kHitCaptionMinimize);
  }
  Rect caption = GetCaptionRect();
  const auto& m = GetMetrics();
  int w = m.captionButtonWidth;
  // Leaves at least one pixel above and below. With a caption height of 22 and a button height of
  // 25, h is 20 and top is caption.top + 1.
  int h = std::min(m.captionButtonHeight, caption.Height() - 2);
  int top = caption.top + std::max(0, (caption.Height() - h) / 2);
  int right = caption.right;
  // Placed from right to left in the order of creation, so close is outermost. With a right edge
  // of 392 and a width of 30, close spans 362 to 392 and the next button 332 to 362.
  for (auto& b : buttons_) {
    b.rect = {right - w, top, right, top + h};
    right -= w;
  }
  window_->RedrawFrame();
}

// Window coordinates, with the origin at the window's top left corner. A normal window 400 wide
// with a frame of 8 by 8 and a caption height of 23 gives left 8, top 8, right 392, bottom 31. A
// minimized or maximized window starts at 0, and a minimized one is then inset at the top and
// right.
Rect DFrameImpl::GetCaptionRect() const {
  const auto& m = GetMetrics();
  bool minOrMax = window_->IsMinimized() || window_->IsMaximized();
  int bx = minOrMax ? 0 : m.frameWidth;
  int by = minOrMax ? 0 : m.frameHeight;
  Rect w = window_->WindowRect();
  Rect caption{bx, by, w.Width() - bx, by + m.captionHeight};
  if (window_->IsMinimized()) {
    caption.top += m.frameHeight;
    caption.right -= m.frameWidth;
  }
  return caption;
}

Point DFrameImpl::ClientToFrame(Point client) const {
  const auto& m = GetMetrics();
  // The client origin lies below the caption: with a frame of 8 by 8 and a caption height of 23,
  // client (0, 0) becomes (8, 31). Points on the caption have a negative client y.
  return {client.x + m.frameWidth, client.y + m.frameHeight + m.captionHeight};
}

int DFrameImpl::HitTestCaption(Point screen) const {
  if (!ManagerDrawsCaptions()) return 0;
  Point p = ClientToFrame(window_->ScreenToClient(screen));
  // Buttons lie inside the caption rectangle, so they are tested before it; otherwise they would
  // be reported as plain caption.
  for (const auto& b : buttons_)
    if (b.rect.Contains(p)) return b.hit;
  Rect caption = GetCaptionRect();
  if (!caption.Contains(p)) return 0;
  int border = window_->IsMinimized() || window_->IsMaximized() ? 0 : GetMetrics().frameWidth;
  // The left strip of the caption counts as the system menu. With a caption height of 23 and a
  // border of 8 it is 39 pixels wide.
  int iconWidth = GetMetrics().captionHeight + 2 * border;
  return p.x < caption.left + iconWidth ? platform::ui::kHtSysMenu : platform::ui::kHtCaption;
}

DFrameImpl::CaptionButton* DFrameImpl::ButtonAtWindowPoint(Point p) {
  for (auto& b : buttons_)
    if (b.rect.Contains(p)) return &b;
  return nullptr;
}

Point DFrameImpl::ButtonCenter(int hit) const {
  for (const auto& b : buttons_) {
    if (b.hit != hit) continue;
    const auto& m = GetMetrics();
    // Subtracts exactly what ClientToFrame adds; the two must be changed together.
    Point client{(b.rect.left + b.rect.right) / 2 - m.frameWidth,
                 (b.rect.top + b.rect.bottom) / 2 - m.frameHeight - m.captionHeight};
    return window_->ClientToScreen(client);
  }
  return {};
}

void DFrameImpl::Repaint(CaptionButton& b) {
  // redraw_ limits the paint to this button and is valid only during the call; it is emptied
  // afterwards so that the next paint covers the whole caption.
  redraw_ = b.rect;
  window_->OnNcPaint();
  redraw_ = {};
}

void DFrameImpl::Track(Point p) {
  if (!ManagerDrawsCaptions() || platform::ui::IsPopupMenuOpen()) return;
  CaptionButton* under = ButtonAtWindowPoint(p);
  // A disabled button counts as no button, and 0 stands for none; it matches no button in the loop
  // below because the hit codes are non-zero.
  int newHot = under && under->enabled ? under->hit : 0;
  int oldHot = hot_;
  if (newHot != oldHot) {
    for (auto& b : buttons_) {
      if (b.hit == oldHot) {
        b.hot = false;
        Repaint(b);
      }
      if (b.hit == newHot) {
        b.hot = true;
        Repaint(b);
      }
    }
    hot_ = newHot;
  }
  // The capture is taken when the pointer comes onto a button from elsewhere and given up when it
  // leaves for no button; moving from one button to another keeps it. During a press it is left
  // alone, so that a release away from the button still reaches OnLButtonUp.
  if (pressed_ == 0) {
    if (oldHot && !newHot) window_->ReleaseCapture();
    if (!oldHot && newHot) window_->SetCapture();
  }
}

void DFrameImpl::OnNcMouseMove(Point screen) { Track(ClientToFrame(window_->ScreenToClient(screen))); }

void DFrameImpl::OnMouseMove(Point client) { Track(ClientToFrame(client)); }

void DFrameImpl::OnLButtonDown(Point) {
  if (!hot_) return;
  pressed_ = hot_;
  for (auto& b : buttons_)
    if (b.hit == pressed_) {
      b.pressed = true;
      Repaint(b);
    }
}

void DFrameImpl::OnLButtonUp(Point client) {
  int pressed = pressed_;
  // With no press under way pressed_ is 0, and the release is ignored without touching the
  // capture.
  if (pressed != kHitCaptionClose && pressed != kHitCaptionMaximize && pressed != kHitCaptionMinimize) return;
  CaptionButton* under = ButtonAtWindowPoint(ClientToFrame(client));
  for (auto& b : buttons_) {
    if (b.hit == pressed) b.pressed = false;
    if (b.hit == hot_) b.hot = false;
  }
  pressed_ = 0;
  hot_ = 0;
  window_->ReleaseCapture();
  for (auto& b : buttons_) Repaint(b);
  // The click counts only when the button is released over the one that was pressed; dragging off
  // it cancels the command.
  if (!under || under->hit != pressed) return;
  int command = platform::ui::kScClose;
  if (pressed == kHitCaptionMaximize)
    command = window_->IsMaximized() ? platform::ui::kScRestore : platform::ui::kScMaximize;
  if (pressed == kHitCaptionMinimize)
    command = window_->IsMinimized() ? platform::ui::kScRestore : platform::ui::kScMinimize;
  // The command is posted, so it runs outside this handler. The lambda copies the window pointer
  // and not this, and so does not depend on the helper still existing.
  platform::ui::Window* w = window_;
  w->Post([w, command] { w->OnSysCommand(command); });
}

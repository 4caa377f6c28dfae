/*
 * Delivers each mouse step to a single custom window, using a list of attached windows, one
 * capture holder and a mask of held buttons that all windows share. Attach and Detach keep the
 * list; routing updates the mask, picks a target, converts the screen point to its client pixels
 * and calls the matching handler. The list and the capture are plain pointers, so a window has to
 * leave both before it dies, which its destructor does through Detach.
 */
#include "platform/ui/CustomWindow.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
std::vector<CustomWindow*> g_windows;  // attached, in attaching order
CustomWindow* g_captured = nullptr;
int g_buttons = 0;

bool Takes(const CustomWindow& w) { return w.IsVisible() && w.IsEnabled(); }

bool ClientHit(const CustomWindow& w, Point screen) {
  return w.ClientRect().Contains(w.ScreenToClient(screen));
}

CustomWindow* FindTarget(Window& dialog, Point screen) {
  // Capture wins before any test of visibility, enabling, position or dialog.
  if (g_captured) return g_captured;
  // Walked backwards so that the last attached window wins where several overlap; pop-ups are
  // tried before children.
  for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it)
    if ((*it)->IsPopup() && Takes(**it) && ClientHit(**it, screen)) return *it;
  for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it)
    if ((*it)->ParentWindow() == &dialog && Takes(**it) && ClientHit(**it, screen)) return *it;
  // Custom controls the dialog owns take the mouse as its attached children.
  if (auto* d = dynamic_cast<Dialog*>(&dialog)) {
    for (const auto& c : d->Controls()) {
      auto* w = dynamic_cast<CustomWindow*>(c.get());
      if (w && !w->IsAttached() && Takes(*w) && ClientHit(*w, screen)) return w;
    }
  }
  return nullptr;
}
}  // namespace

CustomWindow::CustomWindow(int id) : Control(ControlKind::kCustom, id) {}

CustomWindow::~CustomWindow() { Detach(); }

void CustomWindow::Attach(Window* parent) {
  // Detaching first keeps a window from being listed twice; attaching again moves it to the end,
  // which is the top, and drops its capture.
  Detach();
  parent_ = parent;
  attached_ = true;
  g_windows.push_back(this);
}

void CustomWindow::Detach() {
  ReleaseCapture();
  g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), this), g_windows.end());
  attached_ = false;
  parent_ = nullptr;
}

Point CustomWindow::ClientOrigin() const {
  const Rect b = Bounds();
  // An attached pop-up has no parent and falls through to the last return, its bounds being screen
  // pixels already.
  if (parent_) return parent_->ClientToScreen({b.left, b.top});
  // A control owned by a dialog without being attached lies in its client.
  if (!attached_ && Owner()) return static_cast<const Window*>(Owner())->ClientToScreen({b.left, b.top});
  return {b.left, b.top};
}

void CustomWindow::SetCapture() { g_captured = this; }

void CustomWindow::ReleaseCapture() {
  // Only the holder can let go, so detaching another window leaves a running capture alone.
  if (g_captured == this) g_captured = nullptr;
}

bool CustomWindow::HasCapture() const { return g_captured == this; }

CustomWindow* CustomWindow::Captured() { return g_captured; }

void CustomWindow::Paint() {
  painted_.Clear();
  OnPaint(painted_);
}

int MouseButtonsHeld() { return g_buttons; }

bool RouteMouseToCustomWindow(Window& dialog, UiStep::Kind kind, Point screen, int keys) {
  using K = UiStep::Kind;
  // The button state follows every step, whoever takes it.
  if (kind == K::kMouseDown || kind == K::kMouseDoubleClick) g_buttons |= kMkLButton;
  if (kind == K::kMouseUp) g_buttons &= ~kMkLButton;
  if (kind == K::kMouseRightDown) g_buttons |= kMkRButton;
  if (kind == K::kMouseRightUp) g_buttons &= ~kMkRButton;
  CustomWindow* w = FindTarget(dialog, screen);
  if (!w) return false;
  const Point p = w->ScreenToClient(screen);
  // Button bits from the caller are dropped in favour of the tracked ones: keys 0x05 on a left
  // release arrive as 0x04, shift alone, when the right button is up.
  keys = (keys & (kMkShift | kMkControl)) | g_buttons;
  switch (kind) {
    case K::kMouseMove:
      w->OnMouseMove(p, keys);
      return true;
    case K::kMouseDown:
      w->OnLButtonDown(p, keys);
      return true;
    case K::kMouseUp:
      w->OnLButtonUp(p, keys);
      return true;
    case K::kMouseDoubleClick:
      w->OnLButtonDblClk(p, keys);
      return true;
    case K::kMouseRightDown:
      w->OnRButtonDown(p, keys);
      return true;
    case K::kMouseRightUp:
      w->OnRButtonUp(p, keys);
      return true;
    default:
      return false;
  }
}

}  // namespace platform::ui

#pragma once
// Custom windows of the headless toolkit: a window class of its own that
// takes the mouse (left and right buttons, double clicks, moves, with the
// modifier keys held) and paints into a paint list. A custom window is
// either a child of a window (its bounds in the parent's client pixels) or
// a top-level pop-up (its bounds in screen pixels). Mouse steps of a modal
// loop reach the custom window under the pointer, or the one that has
// captured the mouse, before the dialog itself.

#include <cstdint>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Paint.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

class Window;

// Keys and buttons held during a mouse event (the MK_ values).
inline constexpr int kMkLButton = 0x01;
inline constexpr int kMkRButton = 0x02;
inline constexpr int kMkShift = 0x04;
inline constexpr int kMkControl = 0x08;

// The cursor a custom window shows over its client area.
enum class CursorShape { kArrow, kHand, kSizeNS, kNone, kResource };

class CustomWindow : public Control {
public:
  explicit CustomWindow(int id = 0);
  ~CustomWindow() override;

  // Makes the window a child of `parent` (bounds in its client pixels), or
  // with null a top-level pop-up (bounds in screen pixels). Until attached
  // the window takes no mouse steps; its methods can still be called.
  void Attach(Window* parent);
  void AttachPopup() { Attach(nullptr); }
  void Detach();
  bool IsAttached() const { return attached_; }
  Window* ParentWindow() const { return parent_; }
  bool IsPopup() const { return attached_ && !parent_; }

  Rect ClientRect() const { return {0, 0, Bounds().Width(), Bounds().Height()}; }
  // Screen position of the client origin.
  Point ClientOrigin() const;
  Point ScreenToClient(Point screen) const {
    return {screen.x - ClientOrigin().x, screen.y - ClientOrigin().y};
  }
  Point ClientToScreen(Point client) const {
    return {client.x + ClientOrigin().x, client.y + ClientOrigin().y};
  }

  // Mouse input, points in client pixels, keys the kMk values held.
  virtual void OnLButtonDown(Point p, int keys) {}
  virtual void OnLButtonUp(Point p, int keys) {}
  virtual void OnLButtonDblClk(Point p, int keys) { OnLButtonDown(p, keys); }
  virtual void OnRButtonDown(Point p, int keys) {}
  virtual void OnRButtonUp(Point p, int keys) {}
  virtual void OnMouseMove(Point p, int keys) {}

  // While captured, every mouse step reaches this window wherever the
  // pointer is.
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  static CustomWindow* Captured();

  CursorShape Cursor() const { return cursor_; }
  void SetCursor(CursorShape c) { cursor_ = c; }

  // Painting: Invalidate asks for a repaint (counted); Paint draws the
  // client area into a fresh paint list.
  void Invalidate() { ++invalidations_; }
  int Invalidations() const { return invalidations_; }
  void Paint();
  virtual void OnPaint(PaintList& dc) {}
  const PaintList& Painted() const { return painted_; }

private:
  Window* parent_ = nullptr;
  bool attached_ = false;
  CursorShape cursor_ = CursorShape::kArrow;
  int invalidations_ = 0;
  PaintList painted_;
};

// Hands a mouse step of the modal loop of `dialog` (screen point, keys held)
// to the custom window that takes it: the captured one, else a shown
// pop-up under the point (the last attached on top), else a shown and
// enabled child of the dialog under the point. False when none takes it.
bool RouteMouseToCustomWindow(Window& dialog, UiStep::Kind kind, Point screen, int keys);

// The mouse buttons held, as the mouse steps left them (kMk values).
int MouseButtonsHeld();

}  // namespace platform::ui

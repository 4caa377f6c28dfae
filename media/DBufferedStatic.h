// A static control that draws through an off-screen bitmap (made once, at
// the size the control has when it is attached), with a sunken border, a
// cursor of its own and notice of the mouse leaving it: while the pointer
// is over it a 50 ms timer runs, and the first tick that finds the pointer
// outside (and no capture) stops it and calls OnMouseLeave.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/imaging/Image.h"
#include "platform/ui/Control.h"

class DBufferedStatic : public platform::ui::Control {
public:
  enum class Cursor { kArrow, kSizeAll, kSizeNS, kSizeWE, kSizeNWSE, kSizeNESW };

  explicit DBufferedStatic(int id);
  ~DBufferedStatic() override;

  // Takes the control's size and makes the bitmap (once), then Redraw.
  virtual void Subclass();
  void Redraw();
  const platform::imaging::Image* Bitmap() const { return bitmap_.get(); }
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  platform::ui::Rect ClientRect() const { return {0, 0, width_, height_}; }

  // Mouse input in the control's client coordinates. Every pointer
  // position is reported, also outside the control (then nothing else
  // happens), so that the leave test knows where the pointer is.
  void PointerAt(platform::ui::Point client, bool leftDown);
  virtual void OnLButtonDown(platform::ui::Point client) {}
  // Every move over the control ends here: focus and the leave timer.
  virtual void OnMouseMove(platform::ui::Point client, bool leftDown);
  void OnLeaveTimer();

  bool IsTracking() const { return tracking_; }
  bool HasLeaveTimer() const { return timer_ != 0; }
  Cursor CurrentCursor() const { return cursor_; }
  int Redraws() const { return redraws_; }

  bool doubleBuffered = true;
  bool focusOnHover = true;
  bool fillBackground = true;
  bool drawBorder = false;
  uint32_t backgroundColor;  // 0x00BBGGRR

protected:
  virtual void DrawBorder(platform::imaging::Image& dc);
  virtual void DrawContent(platform::imaging::Image& dc) {}
  virtual void OnMouseLeave() {}
  void SetCursor(Cursor c) { cursor_ = c; }

private:
  std::unique_ptr<platform::imaging::Image> bitmap_;
  int width_ = 0, height_ = 0;
  bool tracking_ = false;
  int timer_ = 0;
  platform::ui::Point pointer_{-1, -1};
  Cursor cursor_ = Cursor::kArrow;
  int redraws_ = 0;
};

// Drawing helpers on a bitmap (colours 0x00BBGGRR, drawn opaque).
void FillRect(platform::imaging::Image& dc, platform::ui::Rect r, uint32_t color);
// The outline of r, one pixel wide; dotted sets every other pixel only.
void FrameRect(platform::imaging::Image& dc, platform::ui::Rect r, uint32_t color, bool dotted = false);
uint32_t PixelColor(const platform::imaging::Image& dc, int x, int y);

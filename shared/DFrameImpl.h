#pragma once
// The frame-look helper: gives a dialog or message box the caption of the
// visual manager (caption buttons, hit testing, tracking, the system command
// of a clicked button). The full-screen helper it holds has no effect: no
// window of the suite runs full screen.

#include <vector>

#include "platform/ui/UiTypes.h"
#include "platform/ui/Window.h"

class DFrameImpl;

class DFullScreenImpl {
public:
  explicit DFullScreenImpl(DFrameImpl* owner) : owner_(owner) {}
  DFrameImpl* Owner() const { return owner_; }

private:
  DFrameImpl* owner_;
};

// Hit codes of the caption buttons.
inline constexpr int kHitCaptionClose = 19;
inline constexpr int kHitCaptionMaximize = 26;
inline constexpr int kHitCaptionMinimize = 27;

class DFrameImpl {
public:
  struct CaptionButton {
    int hit = 0;
    platform::ui::Rect rect;  // window coordinates
    bool hot = false;
    bool pressed = false;
    bool enabled = true;
  };

  explicit DFrameImpl(platform::ui::Window* window);
  virtual ~DFrameImpl() = default;
  DFrameImpl(const DFrameImpl&) = delete;
  DFrameImpl& operator=(const DFrameImpl&) = delete;

  bool OnNcPaint();
  int OnNcActivate(bool active);
  void UpdateCaptionButtons();
  platform::ui::Rect GetCaptionRect() const;
  int HitTestCaption(platform::ui::Point screen) const;
  void OnNcMouseMove(platform::ui::Point screen);
  void OnMouseMove(platform::ui::Point client);
  void OnLButtonDown(platform::ui::Point client);
  void OnLButtonUp(platform::ui::Point client);

  const std::vector<CaptionButton>& CaptionButtons() const { return buttons_; }
  int HotButton() const { return hot_; }
  int PressedButton() const { return pressed_; }
  int CaptionPaints() const { return paints_; }
  // Screen point at the centre of a caption button (for scripts).
  platform::ui::Point ButtonCenter(int hit) const;

private:
  CaptionButton* ButtonAtWindowPoint(platform::ui::Point p);
  platform::ui::Point ClientToFrame(platform::ui::Point client) const;
  void Track(platform::ui::Point windowPoint);
  void Repaint(CaptionButton& b);

  platform::ui::Window* window_;
  std::vector<CaptionButton> buttons_;
  int hot_ = 0;
  int pressed_ = 0;
  platform::ui::Rect redraw_;
  int paints_ = 0;
  DFullScreenImpl fullScreen_;
};

#pragma once
// The status bar of the suite's dialogs: a row of panes along the bottom
// of the parent's client area, the last stretching one giving a resizable
// dialog its size grip. On the idle update it asks its parent, while the
// bar is visible, to bring the panes' texts up to date.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

class DStatusBar : public platform::ui::Control {
public:
  static constexpr int kDefaultId = 0xE801;
  static constexpr int kHeight = 20;     // pixels
  static constexpr int kGripWidth = 16;  // pixels at the right end

  struct Pane {
    int id = 0;
    std::u16string text;
    int width = 0;         // pixels; a stretching pane takes what is left
    bool stretch = false;  // at most one: the last one asked for
  };

  explicit DStatusBar(int id = kDefaultId);

  // One pane a command id; each starts with the given width.
  void SetIndicators(const std::vector<int>& ids, int width = 100);
  // The pane that takes the room the others leave.
  bool SetStretchPane(int index);
  const std::vector<Pane>& Panes() const { return panes_; }
  int PaneIndex(int id) const;  // -1 when no pane has the id
  bool SetPaneText(int index, std::u16string text);
  bool SetPaneWidth(int index, int width);
  // The place of pane index within the bar (client coordinates of the parent).
  platform::ui::Rect PaneRect(int index) const;

  // Lays the bar along the bottom of the parent's client area; returns the
  // room left above it.
  platform::ui::Rect Reposition(const platform::ui::Rect& parentClient);
  bool sizeGrip = true;

  // Who brings the panes up to date (the parent window).
  std::function<void(DStatusBar&)> updatePanes;
  // The idle update: true when the parent was asked.
  bool OnIdleUpdate();

private:
  std::vector<Pane> panes_;
};

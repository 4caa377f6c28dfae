/*
 * Keeps a list of panes and works out their rectangles on demand, so nothing is stored that a
 * resize or width change could make stale. SetIndicators comes first, since it replaces the list
 * and the other setters refuse an index outside it.
 */
#include "shared/DStatusBar.h"

#include <algorithm>

namespace ui = platform::ui;

DStatusBar::DStatusBar(int id) : Control(ui::ControlKind::kCustom, id) {}

void DStatusBar::SetIndicators(const std::vector<int>& ids, int width) {
  panes_.clear();
  for (int id : ids) panes_.push_back({id, u"", std::max(width, 0), false});
}

bool DStatusBar::SetStretchPane(int index) {
  if (index < 0 || index >= static_cast<int>(panes_.size())) return false;
  // Clearing the others first keeps at most one stretching pane, which PaneRect relies on to hand
  // out the leftover room once.
  for (Pane& p : panes_) p.stretch = false;
  panes_[size_t(index)].stretch = true;
  return true;
}

int DStatusBar::PaneIndex(int id) const {
  for (size_t i = 0; i < panes_.size(); ++i)
    if (panes_[i].id == id) return static_cast<int>(i);
  return -1;
}

bool DStatusBar::SetPaneText(int index, std::u16string text) {
  if (index < 0 || index >= static_cast<int>(panes_.size())) return false;
  panes_[size_t(index)].text = std::move(text);
  return true;
}

ui::Rect DStatusBar::PaneRect(int index) const {
  if (index < 0 || index >= static_cast<int>(panes_.size())) return {};
  const ui::Rect bar = Bounds();
  const int inner = std::max(0, bar.Width() - (sizeGrip ? kGripWidth : 0));
  int fixed = 0;
  for (const Pane& p : panes_)
    if (!p.stretch) fixed += p.width;
  int x = bar.left;
  for (int i = 0; i <= index; ++i) {
    const Pane& p = panes_[size_t(i)];
    // With a bar 300 wide and the grip on, inner is 284; fixed panes of 100 and 50 leave 134 for
    // the stretching one.
    int w = p.stretch ? std::max(0, inner - fixed) : p.width;
    // Cuts panes at the inner edge: in 120 pixels, a second pane of 100 gets 20.
    w = std::min(w, std::max(0, bar.left + inner - x));
    if (i == index) return {x, bar.top, x + w, bar.bottom};
    x += w;
  }
  return {};
}

ui::Rect DStatusBar::Reposition(const ui::Rect& parentClient) {
  const int top = std::max(parentClient.top, parentClient.bottom - kHeight);
  SetBounds({parentClient.left, top, parentClient.right, parentClient.bottom});
  return {parentClient.left, parentClient.top, parentClient.right, top};
}

bool DStatusBar::OnIdleUpdate() {
  if (!IsVisible() || !updatePanes) return false;
  updatePanes(*this);
  return true;
}

bool DStatusBar::SetPaneWidth(int index, int width) {
  if (index < 0 || index >= int(panes_.size())) return false;
  panes_[size_t(index)].width = width;
  return true;
}

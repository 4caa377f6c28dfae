/*
 * Turns a menu choice or a toolbar press into a notification. The bar's visible and enabled state
 * and the item itself are checked first, and only then does Route pick the receiver. The toolbar
 * keeps its buttons in one ordered vector, which serves both the lookups by command id and the
 * layout.
 */
#include "platform/ui/Bars.h"

#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
// The receiver's answer is dropped, so callers report an accepted action even when nobody handled
// it.
void Route(const CommandRoute& route, Control& bar, const Notification& n) {
  if (route)
    route(n);
  else if (bar.Owner())
    bar.Owner()->OnCommand(n);
}
}  // namespace

MenuBar::MenuBar(int id) : Control(ControlKind::kCustom, id) {}

bool MenuBar::Choose(int command) {
  if (!IsVisible() || !IsEnabled() || !menu_.IsChoosable(command)) return false;
  Route(route, *this, Notification{command, Code::kMenu});
  return true;
}

ToolBar::ToolBar(int id) : Control(ControlKind::kCustom, id) {}

void ToolBar::SetButtons(const std::vector<int>& ids) {
  // Flags return to their defaults here, so enabling and drop-down arrows are set after this call.
  buttons_.clear();
  for (int id : ids) buttons_.push_back(Button{id});
}

ToolBar::Button* ToolBar::Find(int command) {
  // Separators share id 0; without this test a lookup of 0 would return the first one.
  if (command == 0) return nullptr;
  for (auto& b : buttons_)
    if (b.id == command) return &b;
  return nullptr;
}

const ToolBar::Button* ToolBar::Find(int command) const { return const_cast<ToolBar*>(this)->Find(command); }

bool ToolBar::EnableButton(int command, bool on) {
  Button* b = Find(command);
  if (!b) return false;
  b->enabled = on;
  return true;
}

bool ToolBar::SetDropDown(int command, bool on) {
  Button* b = Find(command);
  if (!b) return false;
  b->dropDown = on;
  return true;
}

bool ToolBar::IsButtonEnabled(int command) const {
  const Button* b = Find(command);
  return b && b->enabled;
}

Rect ToolBar::ButtonRect(int command) const {
  const Rect bar = Bounds();
  int x = bar.left;
  // For ids {5, 0, 7} from left 0, button 5 spans 0 to 23 and button 7 spans 31 to 54; an arrow on
  // 5 moves 7 right by 12.
  for (const auto& b : buttons_) {
    const int w = b.id == 0 ? kSeparatorWidth : kButtonWidth + (b.dropDown ? 12 : 0);
    if (b.id == command && command != 0) return {x, bar.top, x + w, bar.bottom};
    x += w;
  }
  return {};
}

std::u16string ToolBar::RequestTooltip(int command) const {
  std::u16string text = tooltipText ? tooltipText(command) : std::u16string();
  if (text.size() > kTooltipField - 1) text.resize(kTooltipField - 1);
  return text;
}

bool ToolBar::ClickButton(int command) {
  const Button* b = Find(command);
  if (!b || !b->enabled || !IsVisible() || !IsEnabled()) return false;
  Route(route, *this, Notification{command, Code::kClicked});
  return true;
}

bool ToolBar::ClickDropDown(int command) {
  const Button* b = Find(command);
  if (!b || !b->dropDown || !b->enabled || !IsVisible() || !IsEnabled()) return false;
  Route(route, *this, Notification{Id(), Code::kDropDown, command});
  return true;
}

}  // namespace platform::ui

#pragma once
// The bars of a frame-like dialog: a menu bar of drop-down menus and a
// toolbar of command buttons. Choosing a menu item or pressing a button
// routes its command id to the owner dialog like a button click (menu items
// with Code::kMenu); the arrow of a drop-down button notifies the owner with
// Code::kDropDown (id = the bar's id, item = the button's command id).

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/PopupMenu.h"

namespace platform::ui {

// Where a bar's commands go: the owner dialog's command routing unless a
// route is set (a frame that owns the bars for a dialog).
using CommandRoute = std::function<bool(const Notification& n)>;

class MenuBar : public Control {
public:
  explicit MenuBar(int id);
  CommandRoute route;
  // The top-level menus are the sub-menus of this one.
  PopupMenu& Menu() { return menu_; }
  const PopupMenu& Menu() const { return menu_; }
  // The user's choice of a command from one of the menus; false when no
  // enabled item has the id.
  bool Choose(int command);
  static constexpr int kHeight = 20;  // pixels

private:
  PopupMenu menu_;
};

class ToolBar : public Control {
public:
  struct Button {
    int id = 0;  // 0: a separator
    bool enabled = true;
    bool checked = false;
    bool pressed = false;
    bool dropDown = false;  // carries an arrow that opens a menu
  };
  static constexpr int kButtonWidth = 23;  // pixels, a separator 8
  static constexpr int kSeparatorWidth = 8;
  static constexpr int kHeight = 26;
  // A tooltip request's text field holds this many characters (the last a
  // terminator).
  static constexpr size_t kTooltipField = 80;

  explicit ToolBar(int id);
  CommandRoute route;
  // Buttons in order; 0 for a separator.
  void SetButtons(const std::vector<int>& ids);
  const std::vector<Button>& Buttons() const { return buttons_; }
  Button* Find(int command);
  const Button* Find(int command) const;
  bool EnableButton(int command, bool on);
  bool SetDropDown(int command, bool on);
  bool IsButtonEnabled(int command) const;
  // The button's place within the bar (client coordinates of the owner).
  Rect ButtonRect(int command) const;

  // Texts of the tooltips by command id.
  std::function<std::u16string(int command)> tooltipText;
  // The answer to a tooltip request, cut to fit the request's field.
  std::u16string RequestTooltip(int command) const;
  bool tooltipsShown = true;
  int invalidations = 0;
  void Invalidate() { ++invalidations; }

  // The user's press of a button and of a drop-down button's arrow; false
  // when the button is missing, disabled or the bar hidden.
  bool ClickButton(int command);
  bool ClickDropDown(int command);

private:
  std::vector<Button> buttons_;
};

}  // namespace platform::ui

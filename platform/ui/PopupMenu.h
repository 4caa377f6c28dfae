#pragma once
// Popup menus: items with command ids, tracked modally; the UiDriver chooses.

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Window;

class PopupMenu {
public:
  struct Item {
    int id = 0;  // 0 with an empty text: a separator
    std::u16string text;
    bool enabled = true;
    bool checked = false;
    std::unique_ptr<PopupMenu> sub;
  };
  PopupMenu() = default;
  virtual ~PopupMenu() = default;
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  virtual std::u16string ClassName() const { return u"PopupMenu"; }
  void AddItem(int id, std::u16string text, bool enabled = true, bool checked = false);
  void AddSeparator();
  PopupMenu& AddSubMenu(std::u16string text);
  const std::vector<Item>& Items() const { return items_; }
  // Puts an item before position index (at the end when beyond it).
  void InsertItemAt(size_t index, int id, std::u16string text, bool enabled = true);
  // The item of the command, in this menu or below; null when missing.
  Item* FindItem(int id);
  bool EnableItem(int id, bool on);
  bool CheckItem(int id, bool on);
  // Whether the command exists (in this menu or below) and is enabled.
  bool IsChoosable(int id) const;

  // Shows the menu at a screen point: returns the chosen command, 0 when
  // the menu was dismissed. With notify, the command also goes to the owner
  // dialog's command routing.
  int Track(Window* owner, int x, int y, bool notify = false);

private:
  std::vector<Item> items_;
};

bool IsPopupMenuTracking();

}  // namespace platform::ui

/*
 * Builds a tree of menu items and lets the current driver choose from it. Track accepts the
 * driver's choice only if IsChoosable finds it enabled and reachable, and then may pass it on to
 * an owner dialog. Id 0 stands for no command throughout, so separators can't be found or chosen.
 */
#include "platform/ui/PopupMenu.h"

#include <algorithm>

#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
// A count rather than a flag, so the end of a nested menu does not hide the outer one.
int g_tracking = 0;
}

bool IsPopupMenuTracking() { return g_tracking > 0; }

void PopupMenu::AddItem(int id, std::u16string text, bool enabled, bool checked) {
  Item it;
  it.id = id;
  it.text = std::move(text);
  it.enabled = enabled;
  it.checked = checked;
  items_.push_back(std::move(it));
}

void PopupMenu::AddSeparator() { items_.push_back(Item{}); }

PopupMenu& PopupMenu::AddSubMenu(std::u16string text) {
  Item it;
  it.text = std::move(text);
  it.sub = std::make_unique<PopupMenu>();
  items_.push_back(std::move(it));
  // The submenu lives on the heap, so this reference survives later growth of items_. Pointers
  // from FindItem do not.
  return *items_.back().sub;
}

void PopupMenu::InsertItemAt(size_t index, int id, std::u16string text, bool enabled) {
  Item it;
  it.id = id;
  it.text = std::move(text);
  it.enabled = enabled;
  items_.insert(items_.begin() + std::ptrdiff_t(std::min(index, items_.size())), std::move(it));
}

PopupMenu::Item* PopupMenu::FindItem(int id) {
  if (id == 0) return nullptr;
  for (auto& it : items_) {
    if (it.sub) {
      if (Item* found = it.sub->FindItem(id)) return found;
    } else if (it.id == id) {
      return &it;
    }
  }
  return nullptr;
}

bool PopupMenu::EnableItem(int id, bool on) {
  Item* it = FindItem(id);
  if (it) it->enabled = on;
  return it != nullptr;
}

bool PopupMenu::CheckItem(int id, bool on) {
  Item* it = FindItem(id);
  if (it) it->checked = on;
  return it != nullptr;
}

bool PopupMenu::IsChoosable(int id) const {
  if (id == 0) return false;
  for (const auto& it : items_) {
    // A disabled submenu blocks everything below it, even enabled items.
    if (it.sub && it.enabled && it.sub->IsChoosable(id)) return true;
    if (!it.sub && it.id == id) return it.enabled;
  }
  return false;
}

int PopupMenu::Track(Window* owner, int, int, bool notify) {
  ++g_tracking;
  int chosen = CurrentDriver().ChooseMenuItem(*this);
  // Lowered before the command is sent, so its handler no longer sees this menu as tracking.
  --g_tracking;
  if (!IsChoosable(chosen)) return 0;
  if (notify)
    if (auto* d = dynamic_cast<Dialog*>(owner)) d->SendCommand(chosen, Code::kMenu);
  return chosen;
}

}  // namespace platform::ui

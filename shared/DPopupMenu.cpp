/*
 * Registers the popup menu class by name with a factory, once however many menus are constructed.
 */
#include "shared/DPopupMenu.h"

#include "platform/ui/Application.h"

DPopupMenu::DPopupMenu() { RegisterDPopupMenuClass(); }

void RegisterDPopupMenuClass() {
  static const bool done = platform::ui::RegisterRuntimeClass(
      {u"DPopupMenu", DPopupMenu::kSchema, []() -> void* { return new DPopupMenu(); }});
  (void)done;
}

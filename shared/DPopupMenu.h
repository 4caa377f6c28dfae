#pragma once
// The suite's popup menu: the toolkit's popup menu under the suite's own
// class name, created by name through the runtime class registry.

#include "platform/ui/PopupMenu.h"

class DPopupMenu : public platform::ui::PopupMenu {
public:
  DPopupMenu();
  std::u16string ClassName() const override { return u"DPopupMenu"; }
  static constexpr unsigned kSchema = 1;
};

// Registers the class "DPopupMenu" (schema 1); safe to call again.
void RegisterDPopupMenuClass();

// A pop-up menu whose first item is a disabled title drawn like an active
// window caption (the editor's context menu: "Marker", "Selection" or
// "Action").
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/PopupMenu.h"

class DTitleMenu : public platform::ui::PopupMenu {
public:
  DTitleMenu();
  std::u16string ClassName() const override { return u"DTitleMenu"; }
  // Stores the text and puts the title item (command 0, disabled) first.
  void SetTitle(const std::u16string& title);
  const std::u16string& Title() const { return title_; }

  // The title's caption colours (0x00BBGGRR), read at construction.
  uint32_t leftColor, rightColor, textColor;
  // Gradient from the left to the right colour when they differ.
  bool gradient = true;
  bool edge = false;
  int edgeKind = 8;

private:
  std::u16string title_;
};

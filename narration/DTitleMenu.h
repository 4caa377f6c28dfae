// A pop-up menu whose first item is a disabled title drawn like an active
// window caption (the editor's context menu: "Marker", "Selection" or
// "Action").
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Metrics.h"
#include "platform/ui/Paint.h"
#include "platform/ui/PopupMenu.h"

class DTitleMenu : public platform::ui::PopupMenu {
public:
  DTitleMenu();
  std::u16string ClassName() const override { return u"DTitleMenu"; }
  // Stores the text and puts the title item (command 0, disabled) first.
  void SetTitle(const std::u16string& title);
  const std::u16string& Title() const { return title_; }
  // The title item's owner drawing: its size (the text, a check mark's
  // width and 10 pixels; the text's height and 2), and its picture in the
  // item's rectangle: the caption gradient (or the left colour alone), an
  // optional edge, the text after the check mark's room, vertically centred.
  platform::ui::Size MeasureTitle() const;
  void DrawTitle(platform::ui::PaintList& dc, platform::ui::Rect item) const;
  static constexpr int kCheckMarkWidth = 15;  // SM_CXMENUCHECK

  // The title's caption colours (0x00BBGGRR), read at construction.
  uint32_t leftColor, rightColor, textColor;
  // Gradient from the left to the right colour when they differ.
  bool gradient = true;
  bool edge = false;
  int edgeKind = 8;

private:
  std::u16string title_;
};

// The suite's push button and edit: the toolkit's controls with a tooltip
// (buttons) and a font of their own (edits).
#pragma once

#include <string>

#include "platform/ui/Control.h"

class DButton : public platform::ui::Button {
public:
  DButton(int id, std::u16string text)
      : Button(platform::ui::ControlKind::kPushButton, id, std::move(text)) {}
  const std::u16string& Tooltip() const { return tooltip_; }
  void SetTooltip(std::u16string text) { tooltip_ = std::move(text); }

private:
  std::u16string tooltip_;
};

class DEdit : public platform::ui::Edit {
public:
  explicit DEdit(int id, std::u16string text = u"") : Edit(id, std::move(text)) {}
  std::u16string fontName;
  int fontPoints = 0;  // 0: the dialog's font
  void SetFont(std::u16string name, int points) {
    fontName = std::move(name);
    fontPoints = points;
  }
};

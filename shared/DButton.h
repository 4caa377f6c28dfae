// The suite's push button and edit: the toolkit's controls with a tooltip
// (buttons) and a font of their own (edits).
#pragma once

#include <map>
#include <string>

#include "platform/ui/Control.h"

// The icons a push button shows: resource ids of the library that set them
// (0: no icon) for its normal, hot and disabled looks.
struct ButtonIcons {
  int normal = 0, hot = 0, disabled = 0;
  bool alphaBlend = false;
  bool destroyWithButton = false;  // the button owns the icons it was given
  bool Any() const { return normal || hot || disabled; }
};

class DButton : public platform::ui::Button {
public:
  DButton(int id, std::u16string text)
      : Button(platform::ui::ControlKind::kPushButton, id, std::move(text)) {}
  const std::u16string& Tooltip() const { return tooltip_; }
  void SetTooltip(std::u16string text) { tooltip_ = std::move(text); }
  // Gives the button its three icons by resource id; an id of 0 is no icon.
  // The button owns what it is given.
  void SetIcons(int normal, int hot, int disabled, bool alphaBlend) {
    icons_ = ButtonIcons{normal, hot, disabled, alphaBlend, true};
  }
  const ButtonIcons& Icons() const { return icons_; }

private:
  std::u16string tooltip_;
  ButtonIcons icons_;
};

// A library's string table: resource id -> text.
using ResourceStrings = std::map<int, std::u16string>;

// Sets the button's tooltip to the library's string with that id (empty
// text when the table has none).
inline void SetButtonTooltipFromResource(DButton& button, int stringId, const ResourceStrings& strings) {
  auto it = strings.find(stringId);
  button.SetTooltip(it == strings.end() ? std::u16string() : it->second);
}

// The text after the last backslash or slash (the file name of a path);
// the whole text when it holds neither.
inline std::u16string GetTextAfterLastSeparator(const std::u16string& path) {
  size_t at = path.find_last_of(u"\\/");
  return at == std::u16string::npos ? path : path.substr(at + 1);
}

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

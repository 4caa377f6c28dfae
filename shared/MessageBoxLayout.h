#pragma once
// The message box's layout: the text measured with the message font, icon,
// text, buttons and check box placed in pixels, converted to dialog units
// and written as an in-memory dialog template that the box runs from.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/UiTypes.h"
#include "shared/DFrameImpl.h"
#include "shared/XMessageBox.h"

// Extra flags of a box.
inline constexpr uint32_t kXmbFlagCheckAsk = 1;
inline constexpr uint32_t kXmbFlagCheckTell = 2;
inline constexpr uint32_t kXmbFlagCheckShow = 4;
inline constexpr uint32_t kXmbFlagEscapeCancel = 8;
inline constexpr uint32_t kXmbFlagEscapeOk = 16;

enum class XItemType { kStaticText, kPushButton, kCheckBox };

class CXDialogItem {
public:
  CXDialogItem(XItemType type, int id, platform::ui::Rect dialogUnits, std::u16string text, bool isDefault);
  XItemType type;
  uint32_t style;
  uint32_t exStyle = 0;
  int16_t x, y, cx, cy;  // dialog units
  uint16_t id;
  uint16_t classAtom;
  std::u16string text;
};

class CXDialogTemplate {
public:
  static constexpr size_t kMaxItems = 20;
  static constexpr int kButtonWidth = 78;
  static constexpr int kCountdownButtonWidth = 100;
  static constexpr int kButtonHeight = 23;
  static constexpr int kButtonGap = 6;
  static constexpr int kMinWidth = 280;
  static constexpr int kMinHeight = 70;
  static constexpr int kMaxTextHeight = 16000;  // pixels; a taller text is cut

  CXDialogTemplate(platform::ui::Window* owner, const XText& text, const XText& caption, uint32_t style,
                   const XMessageBoxParams& params);
  virtual ~CXDialogTemplate();
  CXDialogTemplate(const CXDialogTemplate&) = delete;
  CXDialogTemplate& operator=(const CXDialogTemplate&) = delete;

  // Builds the template, runs the box modally and returns its result.
  uint32_t Display();
  // The template in the platform's binary form.
  std::vector<uint8_t> BuildTemplate() const;

  // Pixel layout (kept for inspection before conversion).
  platform::ui::Rect BoxPixels() const { return box_; }
  platform::ui::Rect TextPixels() const { return textRect_; }
  const std::vector<std::pair<int, platform::ui::Rect>>& ButtonPixels() const { return buttonPixels_; }
  platform::ui::Rect CheckBoxPixels() const { return checkRect_; }
  const std::vector<std::unique_ptr<CXDialogItem>>& Items() const { return items_; }
  const platform::ui::DialogTemplateData& Header() const { return header_; }
  int DefaultButtonId() const { return defaultButtonId_; }
  uint32_t ExtraFlags() const { return flags_; }
  const std::u16string& Caption() const { return caption_; }
  const std::u16string& Message() const { return text_; }
  unsigned IconId() const { return iconId_; }
  const std::u16string& ButtonCaption(XmbCaption slot) const { return captions_[static_cast<int>(slot)]; }

  void AddItem(XItemType type, int id, const platform::ui::Rect* pixels, const std::u16string& text);
  void SetButtonTexts(const std::array<std::u16string, kXmbCaptionCount>& captions);
  void SetDefaultButtonTexts();
  void LoadButtonTexts(const platform::ui::Module* module);

private:
  friend class XMessageBoxDialog;
  struct ButtonDef {
    int id;
    std::u16string caption;
  };
  std::vector<ButtonDef> ButtonRow() const;
  void LoadTexts(const XText& text, const XText& caption);
  void LayOutText();
  void PlaceIcon();
  void PlaceButtons();
  void PlaceCheckBox();
  void ToDialogUnits();
  platform::ui::Rect ToUnits(const platform::ui::Rect& px) const;

  const platform::ui::Module* Strings() const;

  XMessageBoxParams params_;
  uint32_t style_;
  platform::ui::Window* owner_;
  int buttonCount_ = 0;
  int defaultButtonNumber_ = 1;
  int defaultButtonId_ = 0;
  uint32_t flags_ = 0;
  std::u16string text_;
  std::u16string caption_;
  std::u16string customButtons_;
  std::u16string reportCaption_;
  unsigned iconId_ = 0;
  bool hasIcon_ = false;
  std::array<std::u16string, kXmbCaptionCount> captions_;
  platform::ui::Rect textRect_;
  platform::ui::Rect box_;
  platform::ui::Rect checkRect_;
  std::vector<std::pair<int, platform::ui::Rect>> buttonPixels_;
  platform::ui::DialogTemplateData header_;
  std::vector<std::unique_ptr<CXDialogItem>> items_;
};

// The system icons a box shows for its icon bits.
inline constexpr unsigned kIconHand = 32513;
inline constexpr unsigned kIconQuestion = 32514;
inline constexpr unsigned kIconExclamation = 32515;
inline constexpr unsigned kIconAsterisk = 32516;

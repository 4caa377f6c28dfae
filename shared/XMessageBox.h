#pragma once
// The suite's message box: more button sets, Help, Report and custom
// buttons, a "Don't ask me again" check box whose answer is remembered in
// the settings store, a countdown that presses the default button, a delay
// before the buttons can be pressed, captions from string resources and the
// suite's caption look.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

// Style bits beyond the platform's.
inline constexpr uint32_t kMbContinueAbort = 0x7;
inline constexpr uint32_t kMbSkipSkipAllCancel = 0x8;
inline constexpr uint32_t kMbIgnoreIgnoreAllCancel = 0x9;
inline constexpr uint32_t kMbDontAskAgain = 0x01000000;
inline constexpr uint32_t kMbDontTellAgain = 0x02000000;
inline constexpr uint32_t kMbDontShowAgain = 0x04000000;
inline constexpr uint32_t kMbCheckBoxMask = 0x07000000;
inline constexpr uint32_t kMbYesToAll = 0x08000000;
inline constexpr uint32_t kMbNoToAll = 0x10000000;
inline constexpr uint32_t kMbNoResources = 0x20000000;  // built-in English captions
inline constexpr uint32_t kMbNoSound = 0x40000000;

// Button identifiers beyond the platform's.
inline constexpr int kIdSkip = 14;
inline constexpr int kIdSkipAll = 15;
inline constexpr int kIdIgnoreAll = 16;
inline constexpr int kIdYesToAll = 19;
inline constexpr int kIdNoToAll = 20;
inline constexpr int kIdCustom1 = 23;
inline constexpr int kIdCustom4 = 26;
inline constexpr int kIdXmbHelp = 300;
inline constexpr int kIdXmbReport = 301;
inline constexpr int kIdXmbIcon = 1000;
inline constexpr int kIdXmbText = 1001;
inline constexpr int kIdXmbCheckBox = 5555;
inline constexpr uint32_t kXmbCountdownBit = 0x80000000u;

// Caption slots, in this order.
enum class XmbCaption {
  kAbort,
  kCancel,
  kContinue,
  kCheckAsk,
  kCheckTell,
  kCheckShow,
  kHelp,
  kIgnore,
  kIgnoreAll,
  kNo,
  kNoToAll,
  kOk,
  kReport,
  kRetry,
  kSkip,
  kSkipAll,
  kTryAgain,
  kYes,
  kYesToAll,
};
inline constexpr int kXmbCaptionCount = 19;
inline constexpr size_t kXmbCaptionMax = 99;  // characters of a caption
inline constexpr size_t kXmbFieldMax = 259;   // characters of a text field

// The optional parameter record.
struct XMessageBoxParams {
  uint32_t helpContextId = 0;
  uint32_t countdownSeconds = 0;  // above 999: 10
  uint32_t disabledSeconds = 0;   // above 999: 10
  int32_t x = 0;
  int32_t y = 0;
  uint32_t options = 0;  // not 0: buttons at the right
  const platform::ui::Module* stringsInstance = nullptr;
  const platform::ui::Module* iconInstance = nullptr;
  uint32_t iconId = 0;
  std::u16string iconName;
  uint32_t customButtonsId = 0;
  std::u16string customButtons;  // up to four captions separated by "\n"
  uint32_t reportCaptionId = 0;
  std::u16string reportCaption;
  std::u16string companyName;
  std::u16string answerKeyText;
  uint32_t answerKeyNumber = 0;
  uint32_t reportUserData = 0;
  std::function<void(const std::u16string& text, uint32_t userData)> reportFunction;
  const platform::ui::Module* windowIconInstance = nullptr;
  uint32_t windowIconId = 0;
  uint32_t useCallerCaptions = 0;
  std::array<std::u16string, kXmbCaptionCount> captions;
};

// A text given as such or as a string resource of the strings instance.
struct XText {
  XText(const char16_t* s) : text(s ? s : u""), isNull(s == nullptr) {}
  XText(std::u16string s) : text(std::move(s)) {}
  static XText Resource(unsigned id) {
    XText t(u"");
    t.resourceId = id;
    return t;
  }
  std::u16string text;
  unsigned resourceId = 0;
  bool isNull = false;
};

// Shows the box and returns the pressed button's id, with the check box's
// bit added when it was checked and kXmbCountdownBit when the countdown
// pressed the default button; IDCANCEL when the box could not be built.
uint32_t XMessageBox(platform::ui::Window* owner, const XText& text, const XText& caption,
                     uint32_t style = platform::ui::kMbOk | platform::ui::kMbIconExclamation,
                     const XMessageBoxParams* params = nullptr);

// The 8-bit form: text and caption in the active code page (null caption:
// "Error").
uint32_t XMessageBox(platform::ui::Window* owner, const char* text, const char* caption,
                     uint32_t style = platform::ui::kMbOk | platform::ui::kMbIconExclamation,
                     const XMessageBoxParams* params = nullptr);

// Every character becomes the table character at (code + 5 × position) mod 64.
std::u16string& EncodeAnswerKey(std::u16string& text);

// The settings key of remembered answers:
// "Software\[<company>\]<program file name>\XMessageBox" (current user).
std::u16string RememberedAnswerKey(const std::u16string& company);
uint32_t ReadRememberedAnswer(const std::u16string& company, const std::u16string& valueName);
void WriteRememberedAnswer(const std::u16string& company, const std::u16string& valueName, uint32_t value);
// The value name of a remembered answer: the encoded key text and the number.
std::u16string RememberedAnswerName(const std::u16string& keyText, uint32_t keyNumber);

/*
 * Runs a message box as a modal dialog and returns the id that ended it. The low bits of the style
 * pick a row of buttons, and that row decides what Escape means and whether Close is enabled. The
 * dialog's command handler then either ends the modal loop with an id or keeps the box open.
 */
#include "platform/ui/MessageBox.h"

#include <vector>

#include "platform/ui/Application.h"

namespace platform::ui {

namespace {
struct ButtonDef {
  int id;
  const char16_t* text;
};

std::vector<ButtonDef> ButtonsOf(uint32_t type) {
  switch (type) {
    case kMbOkCancel:
      return {{kIdOk, u"OK"}, {kIdCancel, u"Cancel"}};
    case kMbAbortRetryIgnore:
      return {{kIdAbort, u"&Abort"}, {kIdRetry, u"&Retry"}, {kIdIgnore, u"&Ignore"}};
    case kMbYesNoCancel:
      return {{kIdYes, u"&Yes"}, {kIdNo, u"&No"}, {kIdCancel, u"Cancel"}};
    case kMbYesNo:
      return {{kIdYes, u"&Yes"}, {kIdNo, u"&No"}};
    case kMbRetryCancel:
      return {{kIdRetry, u"&Retry"}, {kIdCancel, u"Cancel"}};
    case kMbCancelTryContinue:
      return {{kIdCancel, u"Cancel"}, {kIdTryAgain, u"&Try Again"}, {kIdContinue, u"&Continue"}};
    // Unlisted types get OK as well, so the set is never empty and index 0 is a valid default.
    default:
      return {{kIdOk, u"OK"}};
  }
}

class PlainBox : public Dialog {
public:
  PlainBox(Window* owner, uint32_t style, int escapeResult)
      : Dialog(u"MessageBox", owner), escapeResult_(escapeResult) {
    (void)style;
  }
  bool OnCommand(const Notification& n) override {
    if (n.code != Code::kClicked) return false;
    if (n.id == kIdHelp) return true;  // help is asked for; the box stays
    // Cancel can arrive without a Cancel button. A lone OK then answers kIdOk; for Yes/No the
    // escape result is 0, so the command is swallowed and the box stays.
    if (n.id == kIdCancel && !Find(kIdCancel)) {
      if (escapeResult_) EndDialog(escapeResult_);
      return true;
    }
    EndDialog(n.id);
    return true;
  }
  std::u16string Describe() const override {
    return u"Message box \"" + Text() + u"\": " + GetItemText(kMessageBoxTextId);
  }

private:
  int escapeResult_;
};
}  // namespace

int SystemMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                     uint32_t style) {
  std::vector<ButtonDef> buttons = ButtonsOf(style & kMbTypeMask);
  bool hasCancel = false;
  for (auto& b : buttons) hasCancel |= b.id == kIdCancel;
  int escape = hasCancel ? kIdCancel : (buttons.size() == 1 ? kIdOk : 0);
  PlainBox box(owner, style, escape);
  box.SetText(caption.empty() ? u"Error" : caption);
  box.AddStatic(kMessageBoxTextId, text);
  // The default is a zero-based index: 0x100 gives 1, the second button. 0x200 with Yes/No gives
  // 2, which is past the end, so the first button is used.
  size_t def = (style & kMbDefButtonMask) >> 8;
  if (def >= buttons.size()) def = 0;
  for (size_t i = 0; i < buttons.size(); ++i) box.AddButton(buttons[i].id, buttons[i].text, i == def);
  if (style & kMbHelp) box.AddButton(kIdHelp, u"Help");
  box.EnableClose(escape != 0);
  box.topmost = (style & (kMbTopmost | kMbSystemModal)) != 0;
  MessageBeep(style & kMbIconMask);
  return static_cast<int>(box.DoModal());
}

}  // namespace platform::ui

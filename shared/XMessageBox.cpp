/*
 * Runs the suite's message box from the call to the answer. XMessageBox settles owner, caption and
 * limits, returns a remembered answer when one is stored, and otherwise has CXDialogTemplate
 * display the box. XMessageBoxDialog keeps a reference to that layout object and reads style,
 * flags and parameters from it, so the layout must outlive the dialog. Clicks and an expired
 * countdown meet in HandleCommand; answers that reach Finish get the check box's bit and are
 * stored under the name the next call looks up.
 */
#include "shared/XMessageBox.h"

#include <algorithm>
#include <string>

#include "platform/ui/Metrics.h"
#include "platform/ui/UiDriver.h"
#include "shared/MessageBoxLayout.h"
#include "shared/TextConversion.h"
#include "shared/XMessageBoxDialog.h"

using platform::ui::Notification;

namespace {
// 64 letters and digits (two of them twice); every library encodes answer
// keys with this table.
constexpr char16_t kAnswerKeyTable[] = u"wrJjdyn5GbQUWgYqueNXV7TiH14Kcmxpf28LR9z6AZCIvEPlMahksFO3S0DBotKq";
// 64 characters and the closing zero; the index in EncodeAnswerKey is taken modulo 64.
static_assert(sizeof(kAnswerKeyTable) / sizeof(char16_t) == 65);

std::u16string ProgramFileName() {
  std::u16string path = platform::ui::ProgramPath();
  size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// With both flags set, "ask" wins over "tell"; "show" is the fallback.
uint32_t CheckBit(uint32_t flags) {
  if (flags & kXmbFlagCheckAsk) return kMbDontAskAgain;
  if (flags & kXmbFlagCheckTell) return kMbDontTellAgain;
  return kMbDontShowAgain;
}

// A resource id takes precedence over the literal text, and the program's own module stands in for
// a missing strings instance.
std::u16string ResolveText(const XText& t, const XMessageBoxParams& p) {
  if (!t.resourceId) return t.text;
  std::u16string s;
  (p.stringsInstance ? p.stringsInstance : &platform::ui::ProgramModule())->LoadString(t.resourceId, s);
  return s;
}
}  // namespace

std::u16string& EncodeAnswerKey(std::u16string& text) {
  // The position shifts the index, so equal characters differ: "aa" gives indexes 97 % 64 = 33 and
  // 102 % 64 = 38, hence "2z".
  for (size_t i = 0; i < text.size(); ++i) text[i] = kAnswerKeyTable[(text[i] + 5 * i) % 64];
  return text;
}

// Works on a copy, since EncodeAnswerKey changes its argument. The number stays readable: "aa"
// with 7 becomes "2z7".
std::u16string RememberedAnswerName(const std::u16string& keyText, uint32_t keyNumber) {
  std::u16string name = keyText;
  EncodeAnswerKey(name);
  return name + platform::ui::FromUtf8(std::to_string(keyNumber));
}

std::u16string RememberedAnswerKey(const std::u16string& company) {
  std::u16string key = u"Software\\";
  if (!company.empty()) key += company + u"\\";
  return key + ProgramFileName() + u"\\XMessageBox";
}

uint32_t XMessageBox(platform::ui::Window* owner, const XText& text, const XText& caption, uint32_t style,
                     const XMessageBoxParams* params) {
  using namespace platform::ui;
  if (!owner) owner = ActiveWindow();
  XMessageBoxParams p = params ? *params : XMessageBoxParams{};
  // An error box that is also system modal goes to the system's own box, bypassing remembered
  // answers, countdown and custom buttons.
  if ((style & kMbIconHand) && (style & kMbSystemModal))
    return static_cast<uint32_t>(
        SystemMessageBox(owner, ResolveText(text, p), ResolveText(caption, p), style));
  XText cap = caption;
  if (cap.resourceId == 0 && cap.text.empty()) cap = XText(u"Error");
  // Cut before both the lookup and the construction of the box, so reading and writing form the
  // same value name.
  p.answerKeyText = p.answerKeyText.substr(0, 65535);
  if ((style & kMbCheckBoxMask) && !p.answerKeyText.empty()) {
    uint32_t stored = ReadRememberedAnswer(p.companyName.substr(0, kXmbFieldMax),
                                           RememberedAnswerName(p.answerKeyText, p.answerKeyNumber));
    // Finish adds a check box bit before it stores, so a value without one is no remembered answer
    // and the box is shown.
    if (stored & kMbCheckBoxMask) return stored;
  }
  if (p.countdownSeconds > 999) p.countdownSeconds = 10;
  if (p.disabledSeconds > 999) p.disabledSeconds = 10;
  CXDialogTemplate box(owner, text, cap, style, p);
  if (!(style & kMbNoSound)) MessageBeep(style & kMbIconMask);
  return box.Display();
}

uint32_t XMessageBox(platform::ui::Window* owner, const char* text, const char* caption, uint32_t style,
                     const XMessageBoxParams* params) {
  // Null is passed on as null instead of being converted, which leaves the choice of the default
  // caption to the wide form.
  XText wideCaption = caption ? XText(AnsiCharsToWide(caption)) : XText(nullptr);
  return XMessageBox(owner, XText(AnsiCharsToWide(text)), wideCaption, style, params);
}

// --- the running box ---

XMessageBoxDialog::XMessageBoxDialog(CXDialogTemplate& layout, const platform::ui::DialogTemplateData& data)
    : layout_(layout) {
  SetName(u"XMessageBox");
  SetParent(layout.owner_);
  platform::ui::BuildDialogFromTemplate(*this, data);
}

bool XMessageBoxDialog::EscapeAllowed() const {
  return (layout_.flags_ & (kXmbFlagEscapeCancel | kXmbFlagEscapeOk)) != 0;
}

void XMessageBoxDialog::EnableButtons(bool on) {
  // The range ends at kIdCustom4. Help, Report and the check box have higher ids and stay usable
  // during the delay.
  for (const auto& c : Controls())
    if (c->ClassName() == u"Button" && c->Id() >= 1 && c->Id() <= 26) c->Enable(on);
  buttonsDisabled_ = !on;
}

bool XMessageBoxDialog::OnInitDialog() {
  using namespace platform::ui;
  const XMessageBoxParams& p = layout_.params_;
  if (p.disabledSeconds) {
    EnableButtons(false);
    EnableClose(false);
  }
  CheckItem(kIdXmbCheckBox, 0);
  SetFocus(layout_.defaultButtonId_);
  // Applies with or without a delay; OnTimer uses the same rule when the delay ends.
  if (!EscapeAllowed()) EnableClose(false);
  if (auto* icon = Get<StaticControl>(kIdXmbIcon)) icon->icon = static_cast<int>(layout_.iconId_);
  topmost = (layout_.style_ & kMbTopmost) != 0;
  foreground = (layout_.style_ & kMbSetForeground) != 0;
  Rect r = WindowRect();
  // 0,0 means no position was given; one nonzero coordinate is enough to place the box, which
  // keeps its size.
  if (p.x || p.y) {
    SetWindowRect({p.x, p.y, p.x + r.Width(), p.y + r.Height()});
  } else if (Parent()) {
    CenterOver(Parent()->WindowRect());
  } else {
    CenterOver({0, 0, GetMetrics().screenWidth, GetMetrics().screenHeight});
  }
  if (p.countdownSeconds) {
    remaining_ = p.countdownSeconds;
    SetTimer(kCountdownTimer, 1000);
  }
  if (p.disabledSeconds) SetTimer(kDisabledTimer, static_cast<int>(p.disabledSeconds * 1000));
  bool result = DDialog::OnInitDialog();  // the frame-look helper under the 2007 look
  const Module* icons = p.windowIconInstance ? p.windowIconInstance : &ProgramModule();
  if (p.windowIconId && icons->HasIcon(p.windowIconId)) smallIcon = static_cast<int>(p.windowIconId);
  return result;
}

// Harmless without a countdown: the saved caption stays empty until the first tick has changed the
// button.
void XMessageBoxDialog::StopCountdown() {
  KillTimer(kCountdownTimer);
  if (!savedCaption_.empty()) SetItemText(layout_.defaultButtonId_, savedCaption_);
}

void XMessageBoxDialog::OnTimer(int id) {
  if (id == kCountdownTimer) {
    // The number is shown before it is lowered, so 3 seconds give "= 3", "= 2", "= 1" on three
    // ticks, and the fourth presses the button.
    if (remaining_ > 0) {
      // Saved only once; otherwise each tick would append to the previous tick's number.
      if (savedCaption_.empty()) savedCaption_ = GetItemText(layout_.defaultButtonId_);
      SetItemText(layout_.defaultButtonId_,
                  savedCaption_ + u" = " + platform::ui::FromUtf8(std::to_string(remaining_)));
      --remaining_;
      return;
    }
    KillTimer(kCountdownTimer);
    // The extra bit keeps the value from matching the special cases in HandleCommand, so it goes
    // to Finish: 300 would arrive as 0x8000012C.
    HandleCommand(static_cast<uint32_t>(layout_.defaultButtonId_) | kXmbCountdownBit);
  } else if (id == kDisabledTimer) {
    KillTimer(kDisabledTimer);
    EnableButtons(true);
    EnableClose(EscapeAllowed());
    RedrawFrame();
  }
}

void XMessageBoxDialog::OnNcLButtonDown(int hit, platform::ui::Point screen) {
  StopCountdown();
  DDialog::OnNcLButtonDown(hit, screen);
}

bool XMessageBoxDialog::OnCommand(const Notification& n) {
  if (n.code != platform::ui::Code::kClicked) return false;
  HandleCommand(static_cast<uint32_t>(n.id));
  return true;
}

void XMessageBoxDialog::HandleCommand(uint32_t id) {
  // Comes before the switch, so even a click on the check box or Help ends the countdown and
  // restores the caption.
  StopCountdown();
  const XMessageBoxParams& p = layout_.params_;
  switch (id) {
    case kIdXmbReport:
      if (p.reportFunction) p.reportFunction(layout_.text_, p.reportUserData);
      return;
    case kIdXmbHelp:
      ShowHelp();
      return;
    case platform::ui::kIdCancel:
      if (buttonsDisabled_) return;  // nothing can be pressed yet
      // Escape-as-cancel wins when both flags are set; with neither, the command is ignored and
      // the box stays open.
      if (layout_.flags_ & kXmbFlagEscapeCancel)
        EndDialog(platform::ui::kIdCancel);
      else if (layout_.flags_ & kXmbFlagEscapeOk)
        EndDialog(platform::ui::kIdOk);
      return;
    case platform::ui::kIdClose:
    case kIdXmbCheckBox:
      return;
    default:
      Finish(id);
  }
}

void XMessageBoxDialog::Finish(uint32_t value) {
  const XMessageBoxParams& p = layout_.params_;
  // A box may have no check box, so its presence is tested first.
  bool checked = Find(kIdXmbCheckBox) && IsChecked(kIdXmbCheckBox);
  if (checked) {
    // The bit goes into the stored value too, because the lookup in XMessageBox requires it.
    value |= CheckBit(layout_.flags_);
    if (!p.answerKeyText.empty())
      WriteRememberedAnswer(p.companyName.substr(0, kXmbFieldMax),
                            RememberedAnswerName(p.answerKeyText, p.answerKeyNumber), value);
  }
  EndDialog(static_cast<intptr_t>(value));
}

void XMessageBoxDialog::ShowHelp() {
  std::u16string path = platform::ui::ProgramPath();
  size_t slash = path.find_last_of(u"/\\");
  size_t dot = path.rfind(u'.');
  // Only a "." in the file name itself starts its extension.
  if (path.empty() || dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return;
  path = path.substr(0, dot) + u".hlp";
  uint32_t context = layout_.params_.helpContextId;
  constexpr unsigned kHelpContext = 0x1, kHelpPartialKey = 0x105;
  // Context 0 means no topic was chosen, so the help file is opened by partial key instead.
  platform::ui::WinHelp(path, context ? kHelpContext : kHelpPartialKey, context);
}

std::u16string XMessageBoxDialog::Describe() const {
  std::u16string text = layout_.text_.substr(0, 120);
  return u"Message box \"" + Text() + u"\": " + text;
}

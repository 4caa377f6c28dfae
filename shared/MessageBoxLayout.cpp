/*
 * Turns a message box request into a dialog template. The CXDialogTemplate constructor settles the
 * texts and flags first, then lays out text, icon, button row and check box in pixels, and last
 * sets the dialog's own size in dialog units. The order is fixed because each step reads the
 * rectangles and flags left by the earlier ones and may change box_ again. Controls are stored in
 * items_ as CXDialogItem objects, converted to dialog units as they are added. Display then
 * serializes header and items, parses the bytes back and runs the box modally from the result.
 */
#include "shared/MessageBoxLayout.h"

#include <algorithm>

#include "platform/ui/Metrics.h"
#include "shared/DDialog.h"
#include "shared/XMessageBoxDialog.h"

using platform::ui::GetMetrics;
using platform::ui::Rect;

namespace {
// Pairs a caption's string resource with the built-in text used when that resource is not loaded.
// The position in kCaptions is the XmbCaption value, so a new slot must be added at the same place
// in both.
struct CaptionDef {
  unsigned resource;
  const char16_t* text;
};

// In the order of the caption slots.
constexpr CaptionDef kCaptions[kXmbCaptionCount] = {
    {9005, u"&Abort"},
    {9002, u"Cancel"},
    {9009, u"&Continue"},
    {9010, u"Don't ask me again"},
    {9011, u"Don't tell me again"},
    {9012, u"Don't show again"},
    {9006, u"&Help"},
    {9003, u"&Ignore"},
    {9017, u"I&gnore All"},
    {9008, u"&No"},
    {9014, u"N&o to All"},
    {9001, u"OK"},
    {9016, u"Re&port"},
    {9004, u"&Retry"},
    {9018, u"&Skip"},
    {9019, u"S&kip All"},
    {9015, u"&Try Again"},
    {9007, u"&Yes"},
    {9013, u"Y&es to All"},
};

std::u16string Cut(std::u16string s, size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}

// Expects bits already masked with kMbIconMask and not zero. Any value without a case of its own,
// such as 0x30, gives the exclamation icon.
unsigned SystemIcon(uint32_t iconBits) {
  switch (iconBits) {
    case 0x10:
      return kIconHand;
    case 0x20:
      return kIconQuestion;
    case 0x40:
      return kIconAsterisk;
    default:
      return kIconExclamation;
  }
}
}  // namespace

CXDialogItem::CXDialogItem(XItemType t, int itemId, Rect du, std::u16string itemText, bool isDefault)
    : type(t),
      x(static_cast<int16_t>(du.left)),
      y(static_cast<int16_t>(du.top)),
      cx(static_cast<int16_t>(du.Width())),
      cy(static_cast<int16_t>(du.Height())),
      id(static_cast<uint16_t>(itemId)),
      text(std::move(itemText)) {
  // style and classAtom have no initializer, so each item type needs a case here that sets both.
  switch (t) {
    case XItemType::kStaticText:
      style = 0x50000000;
      classAtom = platform::ui::kAtomStatic;
      break;
    case XItemType::kPushButton:
      style = 0x50010000 | (isDefault ? platform::ui::kBsDefPushButton : 0);
      classAtom = platform::ui::kAtomButton;
      break;
    case XItemType::kCheckBox:
      style = 0x50010003;
      classAtom = platform::ui::kAtomButton;
      break;
  }
}

CXDialogTemplate::CXDialogTemplate(platform::ui::Window* owner, const XText& text, const XText& caption,
                                   uint32_t style, const XMessageBoxParams& params)
    : params_(params), style_(style), owner_(owner) {
  InitVisualStyle();
  LoadTexts(text, caption);
  // Captions must be in place before the layout, because ButtonRow copies them and PlaceCheckBox
  // measures one.
  if (params_.useCallerCaptions)
    SetButtonTexts(params_.captions);
  else if (style_ & kMbNoResources)
    SetDefaultButtonTexts();
  else
    LoadButtonTexts(Strings());
  // One check box flag is set at most: with several style bits given, "ask" wins over "tell", and
  // "tell" over "show".
  if (uint32_t bits = style_ & kMbCheckBoxMask)
    flags_ |= (bits & kMbDontAskAgain)    ? kXmbFlagCheckAsk
              : (bits & kMbDontTellAgain) ? kXmbFlagCheckTell
                                          : kXmbFlagCheckShow;
  // Sets that include a Cancel button let Escape cancel, and the lone OK button lets Escape mean
  // OK. The other sets, such as Yes/No (4), get neither flag, and neither do custom buttons.
  uint32_t set = style_ & platform::ui::kMbTypeMask;
  if (customButtons_.empty()) {
    if (set == 1 || set == 3 || set == 5 || set == 6 || set == 8 || set == 9)
      flags_ |= kXmbFlagEscapeCancel;
    else if (set == 0)
      flags_ |= kXmbFlagEscapeOk;
  }
  LayOutText();
  PlaceIcon();
  items_.clear();
  if (hasIcon_) {
    Rect r{8, 8, 8 + GetMetrics().iconWidth + 2, 8 + GetMetrics().iconHeight + 2};
    AddItem(XItemType::kStaticText, kIdXmbIcon, &r, u"");
  }
  // The text is added only now because PlaceIcon may have shifted textRect_ to the right, and
  // AddItem converts the rectangle at once.
  AddItem(XItemType::kStaticText, kIdXmbText, &textRect_, text_);
  PlaceButtons();
  PlaceCheckBox();
  ToDialogUnits();
}

CXDialogTemplate::~CXDialogTemplate() = default;

const platform::ui::Module* CXDialogTemplate::Strings() const {
  return params_.stringsInstance ? params_.stringsInstance : &platform::ui::ProgramModule();
}

// A resource id takes precedence over literal text. For custom buttons and the report caption, the
// literal field is also the fallback when the id is 0 or its string does not load.
void CXDialogTemplate::LoadTexts(const XText& text, const XText& caption) {
  auto load = [&](const XText& t) {
    std::u16string s;
    if (t.resourceId)
      Strings()->LoadString(t.resourceId, s);
    else
      s = t.text;
    return Cut(std::move(s), 65535);
  };
  text_ = load(text);
  caption_ = load(caption);
  std::u16string s;
  customButtons_ = params_.customButtonsId && Strings()->LoadString(params_.customButtonsId, s)
                       ? s
                       : Cut(params_.customButtons, kXmbFieldMax);
  reportCaption_ = params_.reportCaptionId && Strings()->LoadString(params_.reportCaptionId, s)
                       ? s
                       : Cut(params_.reportCaption, kXmbFieldMax);
}

void CXDialogTemplate::SetButtonTexts(const std::array<std::u16string, kXmbCaptionCount>& captions) {
  for (int i = 0; i < kXmbCaptionCount; ++i) {
    // An empty report caption leaves the slot as it was, while other slots are overwritten even
    // with an empty text.
    if (i == static_cast<int>(XmbCaption::kReport) && captions[i].empty()) continue;
    captions_[i] = Cut(captions[i], kXmbCaptionMax);
  }
}

void CXDialogTemplate::SetDefaultButtonTexts() {
  for (int i = 0; i < kXmbCaptionCount; ++i) captions_[i] = kCaptions[i].text;
}

void CXDialogTemplate::LoadButtonTexts(const platform::ui::Module* module) {
  // The built-in texts go in first, so a null module or a single missing string still leaves a
  // usable caption in the slot.
  SetDefaultButtonTexts();
  if (!module) return;
  for (int i = 0; i < kXmbCaptionCount; ++i) {
    std::u16string s;
    if (module->LoadString(kCaptions[i].resource, s)) captions_[i] = Cut(s, kXmbCaptionMax);
  }
}

void CXDialogTemplate::LayOutText() {
  const auto& m = GetMetrics();
  // Wrapping width: on a 1920 pixel wide screen 1920 / 2 + 80 = 1040, less 48 when icon bits are
  // set and the icon is 32 wide.
  int maxWidth = m.screenWidth / 2 + 80;
  if (style_ & platform::ui::kMbIconMask) maxWidth -= m.iconWidth + 16;
  using namespace platform::ui;
  Size s = MeasureText(text_, maxWidth, kDtNoPrefix | kDtCalcRect | kDtExpandTabs | kDtWordBreak);
  s.height = std::min(s.height, kMaxTextHeight);  // keeps every coordinate in 16 bits
  // Right and bottom include slack over the measured size. A 200 x 16 text gives {16, 16, 228,
  // 37}, which is 212 x 21, and the box then takes the minimum of 280 x 70.
  textRect_ = {16, 16, s.width + 28, s.height + 21};
  box_ = {0, 0, std::max(textRect_.Width() + 16, kMinWidth), std::max(textRect_.Height() + 16, kMinHeight)};
  header_.style = 0x90C80880 | ((style_ & platform::ui::kMbSystemModal) ? platform::ui::kDsSysModal : 0);
}

void CXDialogTemplate::PlaceIcon() {
  const platform::ui::Module* icons =
      params_.iconInstance ? params_.iconInstance : &platform::ui::ProgramModule();
  // Order of choice: an icon id that the module really has, then a named icon, then the system
  // icon for the style bits. An id that is not found falls through to the next choice. iconId_
  // stays 0 when none applies, and the text then keeps its place.
  if (params_.iconId && icons->HasIcon(params_.iconId))
    iconId_ = params_.iconId;
  else if (!params_.iconName.empty())
    iconId_ = 1;  // a named icon of the icon instance
  else if (style_ & platform::ui::kMbIconMask)
    iconId_ = SystemIcon(style_ & platform::ui::kMbIconMask);
  hasIcon_ = iconId_ != 0;
  if (!hasIcon_) return;
  // Makes room for the icon. With a 32 pixel icon the text moves 40 to the right, so {16, 16, 228,
  // 37} becomes {56, 16, 268, 37}.
  textRect_.Offset(GetMetrics().iconWidth + 8, 0);
  box_.right = std::max(kMinWidth, textRect_.right + 8);
}

// Builds the row from left to right. Custom captions replace the whole standard set, while Help
// and Report are appended in either case.
std::vector<CXDialogTemplate::ButtonDef> CXDialogTemplate::ButtonRow() const {
  auto cap = [&](XmbCaption c) { return captions_[static_cast<int>(c)]; };
  std::vector<ButtonDef> row;
  if (!customButtons_.empty()) {
    size_t start = 0;
    // Splits at newlines and hands out ids from kIdCustom1 on: "A\nB" gives two buttons. Text
    // beyond the kIdCustom4 caption is dropped, and a trailing newline yields a last button with
    // an empty caption.
    for (int id = kIdCustom1; id <= kIdCustom4 && start <= customButtons_.size(); ++id) {
      size_t nl = customButtons_.find(u'\n', start);
      row.push_back({id, customButtons_.substr(start, nl == std::u16string::npos ? nl : nl - start)});
      if (nl == std::u16string::npos) break;
      start = nl + 1;
    }
  } else {
    using C = XmbCaption;
    switch (style_ & platform::ui::kMbTypeMask) {
      case 1:
        row = {{1, cap(C::kOk)}, {2, cap(C::kCancel)}};
        break;
      case 2:
        row = {{3, cap(C::kAbort)}, {4, cap(C::kRetry)}, {5, cap(C::kIgnore)}};
        break;
      case 3:
      case 4:
        row.push_back({6, cap(C::kYes)});
        if (style_ & kMbYesToAll) row.push_back({kIdYesToAll, cap(C::kYesToAll)});
        row.push_back({7, cap(C::kNo)});
        if (style_ & kMbNoToAll) row.push_back({kIdNoToAll, cap(C::kNoToAll)});
        if ((style_ & platform::ui::kMbTypeMask) == 3) row.push_back({2, cap(C::kCancel)});
        break;
      case 5:
        row = {{4, cap(C::kRetry)}, {2, cap(C::kCancel)}};
        break;
      case 6:
        row = {{2, cap(C::kCancel)}, {10, cap(C::kTryAgain)}, {11, cap(C::kContinue)}};
        break;
      case 7:
        row = {{11, cap(C::kContinue)}, {3, cap(C::kAbort)}};
        break;
      case 8:
        row = {{kIdSkip, cap(C::kSkip)}, {kIdSkipAll, cap(C::kSkipAll)}, {2, cap(C::kCancel)}};
        break;
      case 9:
        row = {{5, cap(C::kIgnore)}, {kIdIgnoreAll, cap(C::kIgnoreAll)}, {2, cap(C::kCancel)}};
        break;
      default:
        row = {{1, cap(C::kOk)}};
        break;
    }
  }
  if (style_ & platform::ui::kMbHelp) row.push_back({kIdXmbHelp, cap(XmbCaption::kHelp)});
  if (params_.reportFunction)
    row.push_back({kIdXmbReport, reportCaption_.empty() ? cap(XmbCaption::kReport) : reportCaption_});
  return row;
}

void CXDialogTemplate::PlaceButtons() {
  std::vector<ButtonDef> row = ButtonRow();
  int n = static_cast<int>(row.size());
  int w = params_.countdownSeconds ? kCountdownButtonWidth : kButtonWidth;
  int iconBottom = hasIcon_ ? 8 + GetMetrics().iconHeight + 2 : 0;
  // The row starts 10 pixels below the lower of text and icon. With the text ending at 37 and a 32
  // pixel icon ending at 42, rowTop is 52.
  int rowTop = std::max(textRect_.bottom, iconBottom) + 10;
  int rowWidth = n * w + (n - 1) * kButtonGap;
  uint32_t def = (style_ & platform::ui::kMbDefButtonMask) >> 8;
  // The style counts default buttons from 0, defaultButtonNumber_ from 1; a number beyond the row
  // falls back to the first button. It must be set before the loop, since AddItem compares against
  // it.
  defaultButtonNumber_ = def <= 5 && static_cast<int>(def) + 1 <= n ? static_cast<int>(def) + 1 : 1;
  box_.bottom = rowTop + kButtonHeight + 12;
  if (rowWidth + 32 >= box_.Width()) box_.right = std::max(kMinWidth, rowWidth + 32);
  // Centred normally: two 78 pixel buttons make a row of 162, so in a 280 box they start at 59 and
  // 143. With options set the row is moved right and ends 12 pixels before the edge.
  int left =
      params_.options ? box_.Width() - (w + kButtonGap) * n - kButtonGap : (box_.Width() - rowWidth) / 2;
  for (const ButtonDef& b : row) {
    Rect r{left, rowTop, left + w, rowTop + kButtonHeight};
    buttonPixels_.emplace_back(b.id, r);
    AddItem(XItemType::kPushButton, b.id, &r, b.caption);
    left += w + kButtonGap;
  }
  checkRect_ = {0, rowTop, 0, rowTop};  // the check box is placed from the row top
}

void CXDialogTemplate::PlaceCheckBox() {
  if (!(flags_ & (kXmbFlagCheckAsk | kXmbFlagCheckTell | kXmbFlagCheckShow))) {
    // Clears the row top that PlaceButtons left here, so that CheckBoxPixels reports an empty
    // rectangle when there is no check box.
    checkRect_ = {};
    return;
  }
  XmbCaption slot = (flags_ & kXmbFlagCheckAsk)    ? XmbCaption::kCheckAsk
                    : (flags_ & kXmbFlagCheckTell) ? XmbCaption::kCheckTell
                                                   : XmbCaption::kCheckShow;
  const std::u16string& caption = captions_[static_cast<int>(slot)];
  using namespace platform::ui;
  Size s = MeasureText(caption, GetMetrics().screenWidth / 3, kDtNoPrefix | kDtCalcRect | kDtSingleLine);
  // Only the caption is measured, so a third is added to the width: 90 becomes 120.
  int width = s.width + s.width / 3;
  // 35 is the button height of 23 plus a gap of 12, so a row at 52 puts the check box at 87 and
  // the box bottom at 111.
  int top = checkRect_.top + 35;
  checkRect_ = {17, top, 17 + width, top + 16};
  box_.bottom = top + 24;
  if (box_.Width() < 17 + width) box_.right = std::max(kMinWidth, 17 + width);
  AddItem(XItemType::kCheckBox, kIdXmbCheckBox, &checkRect_, caption);
}

// Width and height are converted apart from the position, so buttons of equal pixel size stay
// equal in units whatever their left edge rounds to. With base units of 8 x 16, a 78 x 23 button
// becomes 39 x 11.
Rect CXDialogTemplate::ToUnits(const Rect& px) const {
  const auto& m = GetMetrics();
  int x = px.left * 4 / m.dialogBaseX, y = px.top * 8 / m.dialogBaseY;
  return {x, y, x + px.Width() * 4 / m.dialogBaseX, y + px.Height() * 8 / m.dialogBaseY};
}

void CXDialogTemplate::AddItem(XItemType type, int id, const Rect* pixels, const std::u16string& text) {
  // A full list drops the item silently, before it is counted as a button.
  if (items_.size() >= kMaxItems) return;
  bool isDefault = false;
  // The type is tested first, so buttonCount_ advances for push buttons only and the default is
  // found by its place in the row.
  if (type == XItemType::kPushButton && ++buttonCount_ == defaultButtonNumber_) {
    isDefault = true;
    defaultButtonId_ = id;
  }
  Rect du = pixels ? ToUnits(*pixels) : Rect{0, 0, 10, 10};
  items_.push_back(std::make_unique<CXDialogItem>(type, id, du, text, isDefault));
}

void CXDialogTemplate::ToDialogUnits() {
  const auto& m = GetMetrics();
  header_.x = header_.y = 0;
  // Runs last in the constructor because the buttons and the check box can still enlarge box_.
  header_.cx = static_cast<int16_t>(box_.Width() * 4 / m.dialogBaseX);
  header_.cy = static_cast<int16_t>(box_.Height() * 8 / m.dialogBaseY);
  header_.caption = caption_;
}

// Works on a copy of header_, so it changes nothing and can be called repeatedly.
std::vector<uint8_t> CXDialogTemplate::BuildTemplate() const {
  platform::ui::DialogTemplateData t = header_;
  t.items.clear();
  for (const auto& it : items_) {
    platform::ui::TemplateItem ti;
    ti.style = it->style;
    ti.exStyle = it->exStyle;
    ti.x = it->x;
    ti.y = it->y;
    ti.cx = it->cx;
    ti.cy = it->cy;
    ti.id = it->id;
    ti.classAtom = it->classAtom;
    ti.text = it->text;
    t.items.push_back(std::move(ti));
  }
  return platform::ui::WriteDialogTemplate(t);
}

uint32_t CXDialogTemplate::Display() {
  std::vector<uint8_t> bytes = BuildTemplate();
  platform::ui::DialogTemplateData parsed;
  // A template that cannot be written or read back counts as a cancelled box, and nothing is
  // shown.
  if (bytes.empty() || !platform::ui::ReadDialogTemplate(bytes, parsed)) return platform::ui::kIdCancel;
  XMessageBoxDialog box(*this, parsed);
  return static_cast<uint32_t>(box.DoModal());
}

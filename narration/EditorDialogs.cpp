/*
 * Builds several small dialogs in code: the constructors add the controls, and OnInitDialog fills
 * them as a dialog opens. Values for the statistics must therefore be set before it opens. The
 * preset and silence dialogs keep their answer in members for the caller to read after OK, while
 * the history pop-up acts on its owner directly. The message window differs in that it exists,
 * hidden, from construction on.
 */
#include "narration/EditorDialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "narration/NarrationMessages.h"
#include "platform/ui/UiDriver.h"

namespace ui = platform::ui;

namespace {
// Output is cut to fit the 128-byte buffer, terminator included, so patterns must stay short.
std::u16string Printf(const char* pattern, auto... args) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, args...);
  return ui::FromUtf8(text);
}
}  // namespace

// ---- statistics ----

DStatisticsDialog::DStatisticsDialog(ui::Window* parent) : DDialog(kTemplate, parent) {
  // Qualified because this class's own SetName hides the base's and would only fill texts_[0].
  DDialog::SetName(u"DStatisticsDialog");
  SetText(u"Statistics");
  // The ids run without gaps and TextOf uses id - kName as the index into texts_, so a new id
  // needs a matching array slot.
  for (int id = kName; id <= kSize; ++id) AddStatic(id, u"");
  AddButton(ui::kIdOk, u"Close", true);
}

void DStatisticsDialog::SetCounts(int slides, int animations) {
  texts_[2] = Printf("%d", slides);
  texts_[3] = Printf("%d", animations);
}

void DStatisticsDialog::SetSoundInfo(int channels, unsigned rate, unsigned bits, uint64_t dataBytes,
                                     double lengthMs) {
  texts_[4] = Printf(channels == 1 ? "%u Hz, %u bits, Mono" : "%u Hz, %u bits, Stereo", rate, bits);
  // Whole thousands of bytes, the remainder dropped: 2,345,678 bytes give k = 2345, shown as
  // 2.345MB, and 900,000 bytes show as 900.000KB.
  const uint32_t k = uint32_t(dataBytes) / 1000;
  texts_[6] = k < 1000 ? Printf("%.3fKB", double(k)) : Printf("%.3fMB", k * 0.001);
  // Rounding to whole milliseconds comes before the split, so the parts carry over correctly:
  // 61,999.6 becomes 62,000, which is 1 minute and 2 seconds.
  const uint32_t t = uint32_t(int32_t(std::floor(lengthMs + 0.5)));
  const uint32_t r = t % 60000;
  texts_[5] = Printf("%02u minutes, %02u seconds, %02u milliseconds", t / 60000, r / 1000, (r % 1000) / 10);
}

bool DStatisticsDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = kNarrationIconId;
  for (int id = kName; id <= kSize; ++id) SetItemText(id, TextOf(id));
  return true;
}

// ---- message window ----

DMessageWindow::DMessageWindow(ui::Window* parent) : DDialog(kTemplate, parent) {
  DDialog::SetName(u"DMessageWindow");
  SetStyle(ui::kWsPopup);
  AddStatic(kText, u"");
  // Created here and not when shown, so that SetText has a control to write to before Show is
  // called.
  Create();
  Window::Show(false);
}

DMessageWindow::~DMessageWindow() {
  // The window may already have been destroyed, so only an existing one is taken down.
  if (IsCreated()) Destroy();
}

// ---- history pop-up ----

DUndoHistoryPopup::DUndoHistoryPopup(ui::Window* parent) : DDialog(kTemplate, parent) {
  DDialog::SetName(u"DUndoHistoryPopup");
  ui::ListControl& list = AddListBox(kList);
  // Several rows must be selectable at once, because a choice highlights the whole run from the
  // top row down to it.
  list.multiSelect = true;
  AddStatic(kLabel, u"Undoes 1 action");
  AddButton(ui::kIdCancel, u"Cancel");
  On(kList, ui::Code::kSelChange, [this](const ui::Notification&) { OnChoose(); });
}

bool DUndoHistoryPopup::OnInitDialog() {
  DDialog::OnInitDialog();
  const ui::Rect r = WindowRect();
  // Moves the window to the position given by SetPosition and keeps its size.
  SetWindowRect({x_, y_, x_ + r.Width(), y_ + r.Height()});
  auto* list = Get<ui::ListControl>(kList);
  if (owner_)
    for (const auto& name : owner_->HistoryNames(undo_)) list->AddItem(name);
  SetItemText(kLabel, u"No action selected");
  return true;
}

// Undoing or redoing an action deep in the stack means doing all newer ones first, so a click on a
// row stands for that row and those above it. The choice is carried out at once and closes the
// pop-up.
void DUndoHistoryPopup::OnChoose() {
  auto* list = Get<ui::ListControl>(kList);
  const int n = list->Count();
  // The item clicked: the last one the user toggled or chose.
  int c = -1;
  for (int i = 0; i < n; ++i)
    if (list->ItemAt(i)->selected) c = i;
  // A current selection takes precedence over the lowest selected row found by the loop; with
  // neither, c stays -1.
  if (list->Selection() >= 0) c = list->Selection();
  for (int i = 0; i < n; ++i) list->ItemAt(i)->selected = false;
  // Choosing the third row gives c = 2: rows 0 to 2 are selected, the label says 3 actions and the
  // command runs three times.
  for (int i = 0; i <= c && i < n; ++i) list->ItemAt(i)->selected = true;
  if (c > 0)
    SetItemText(kLabel, Printf(undo_ ? "Undoes %d actions" : "Redoes %d actions", c + 1));
  else
    SetItemText(kLabel, undo_ ? u"Undoes 1 action" : u"Redoes 1 action");
  const int k = int(list->Selections().size());
  if (k <= 0) {
    EndDialog(ui::kIdCancel);
    return;
  }
  // Each call performs one step, newest first. Without an owner nothing runs, yet the dialog still
  // ends with OK.
  for (int i = 0; i < k && owner_; ++i) owner_->PerformCommand(undo_ ? kUndoCommand : kRedoCommand);
  EndDialog(ui::kIdOk);
}

// ---- preset name ----

DPresetNameDialog::DPresetNameDialog(ui::Window* parent) : DDialog(kTemplate, parent) {
  DDialog::SetName(u"DPresetNameDialog");
  SetText(u"Save preset as...");
  AddStatic(kPrompt, u"Enter a name for the color scheme:");
  AddEdit(kEdit);
  AddButton(ui::kIdOk, u"&Save", true);
}

bool DPresetNameDialog::OnInitDialog() {
  // Clears the name of an earlier run, so GetName is empty unless this run ends with OK.
  name_.clear();
  return DDialog::OnInitDialog();
}

void DPresetNameDialog::OnOK() {
  const std::u16string text = GetItemText(kEdit);
  // A refused name returns without EndDialog, which leaves the prompt open for another try.
  if (text.empty()) {
    NarrationMessage(this, u"Please enter a valid name.", ui::kMbOk);
    return;
  }
  if (text == u"Default" || text == u"Custom") {
    NarrationMessage(this, u"Default and Custom presets cannot be overwritten.", ui::kMbOk);
    return;
  }
  name_ = text;
  EndDialog(ui::kIdOk);
}

// ---- insert silence ----

DInsertSilenceDialog::DInsertSilenceDialog(ui::Window* parent) : DDialog(kTemplate, parent) {
  DDialog::SetName(u"DInsertSilenceDialog");
  SetText(u"Insert silence");
  AddEdit(kSeconds);
  // The up-down control: a move by the user is one arrow click.
  AddSlider(kUpDown, 0, 1000);
  AddRadio(kInsert, u"&Insert", 1);
  AddRadio(kOverwrite, u"&Overwrite", 1);
  AddComboBox(kPlace);
  AddButton(ui::kIdOk, u"Inser&t", true);
  AddButton(ui::kIdCancel, u"Cancel");
  On(kUpDown, ui::Code::kPosChange, [this](const ui::Notification&) { OnArrow(); });
  On(kPlace, ui::Code::kSelChange, [this](const ui::Notification&) { OnPlace(); });
}

bool DInsertSilenceDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  auto* updown = Get<ui::RangeControl>(kUpDown);
  updown->SetRange(0, 1000);
  updown->SetPos(5);
  // Must equal the control's position, since OnArrow finds the direction by comparing the two.
  upDownPos_ = 5;
  SetItemText(kSeconds, Printf("%u.0", 5u));
  auto* list = Get<ui::ListControl>(kPlace);
  for (const char16_t* item : {u"From current position", u"From slide start", u"At slide end"})
    list->AddItem(item);
  list->SetSelection(0);
  CheckItem(kInsert, 1);
  return true;
}

// Takes only the direction from the control and steps the number in the edit box by one, so a
// typed value is respected. The fraction is dropped: 7.5 with an upward move becomes 8.0.
void DInsertSilenceDialog::OnArrow() {
  auto* updown = Get<ui::RangeControl>(kUpDown);
  const int delta = updown->Pos() >= upDownPos_ ? 1 : -1;
  const std::string text = ui::ToUtf8(GetItemText(kSeconds));
  const int whole = std::atoi(text.c_str());
  const uint16_t next = uint16_t(whole + delta);
  // The new number goes into both the remembered and the real position, so the next move is judged
  // from the value shown.
  upDownPos_ = next;
  updown->SetPos(next);
  SetItemText(kSeconds, Printf("%u.0", unsigned(next)));
}

void DInsertSilenceDialog::OnPlace() {
  auto* list = Get<ui::ListControl>(kPlace);
  const auto* item = list->ItemAt(list->Selection());
  if (!item) return;
  // The row is recognised by its text, so these strings must match the ones added in OnInitDialog;
  // any other text counts as 1, the current position.
  place_ = item->text == u"From slide start" ? 2 : item->text == u"At slide end" ? 3 : 1;
}

void DInsertSilenceDialog::OnOK() {
  // strtod reads the leading number and gives 0 when there is none, so an empty box means zero
  // seconds.
  seconds_ = std::strtod(ui::ToUtf8(GetItemText(kSeconds)).c_str(), nullptr);
  insert_ = IsChecked(kInsert) ? 1 : 0;
  EndDialog(ui::kIdOk);
}

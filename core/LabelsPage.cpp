/*
 * Edits label themes in a grid and saves them under a name the user confirms. Three places hold
 * the state: the combo's selection names the theme on show, the grid cells hold the user's edits,
 * and themes_ holds the theme data as last loaded or saved. LoadTheme copies from themes_ to the
 * grid; SaveThemeAs copies back and writes the file. Both clear dirty_, which a grid edit sets.
 * OnInitDialog creates the grid, so it must run before the methods that touch cells.
 */
#include "core/LabelsPage.h"

#include "core/Addin.h"
#include "core/Resources.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"

using platform::base::CompareNoCase;
using platform::base::EqualsNoCase;

namespace core {

namespace ui = platform::ui;

namespace {

constexpr unsigned kStringDeleteTitle = 334, kStringSaveTitle = 335, kStringEnglishRefused = 336;
constexpr unsigned kStringNoName = 337, kStringSaveChanges = 338, kStringUnsavedPrompt = 339;
constexpr unsigned kStringNamePrompt = 312, kStringDeletePrompt = 333;

std::u16string Decimal(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// Converts the right and bottom edges rather than the width and height, so controls that share an
// edge in dialog units also share it in pixels, whatever the rounding.
void Place(ui::Control& c, int x, int y, int w, int h) {
  c.SetBounds({ui::DialogUnitsToPixelsX(x), ui::DialogUnitsToPixelsY(y), ui::DialogUnitsToPixelsX(x + w),
               ui::DialogUnitsToPixelsY(y + h)});
}

}  // namespace

int FindThemeItem(const ui::ListControl& combo, const std::u16string& name) {
  for (int i = 0; i < combo.Count(); ++i)
    if (EqualsNoCase(combo.ItemAt(i)->text, name)) return i;
  return -1;
}

std::u16string UniqueThemeName(const ui::ListControl& combo, const std::u16string& name) {
  if (FindThemeItem(combo, name) < 0) return name;
  for (int n = 1; n <= 99; ++n) {
    // With "Blue" and "Blue 1" in the combo, "Blue" becomes "Blue 2".
    std::u16string candidate = name + u" " + Decimal(n);
    if (FindThemeItem(combo, candidate) < 0) return candidate;
  }
  return name;
}

// ---- the prompt ----

ThemePromptDlg::ThemePromptDlg() : DDialog(kTemplateId, nullptr) {
  SetName(u"Label Theme");
  SetWindowRect({0, 0, ui::DialogUnitsToPixelsX(186), ui::DialogUnitsToPixelsY(68)});
  Place(AddStatic(kPromptId, u""), 7, 7, 172, 20);
  auto edit = std::make_unique<DEdit>(kNameId);
  edit->SetFont(u"Arial Unicode MS", 9);
  Place(Add(std::move(edit)), 7, 28, 172, 12);
  Place(AddButton(kYesId, u"&Save", true), 60, 48, 50, 14);
  Place(AddButton(kNoId, u"&Cancel"), 118, 48, 50, 14);
  On(kYesId, ui::Code::kClicked, [this](const ui::Notification&) { OnYes(); });
  On(kNoId, ui::Code::kClicked, [this](const ui::Notification&) { OnCancel(); });
}

// Sets the members before DoModal, because OnInitDialog reads them to choose the texts and
// buttons. With makeCopy, "Blue" is proposed as "Copy of Blue", or as "Copy of Blue 1" when that
// is taken. An empty name gives the fixed proposal, which is not checked against the combo.
intptr_t ThemePromptDlg::Prompt(const ui::ListControl& combo, const std::u16string& name, bool makeCopy,
                                bool saveMode, bool unsavedMode) {
  if (name.empty())
    name_ = u"My Modified Theme";
  else
    name_ = makeCopy ? UniqueThemeName(combo, u"Copy of " + name) : name;
  saveMode_ = saveMode;
  unsavedMode_ = unsavedMode;
  return DoModal();
}

bool ThemePromptDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = int(kIconId);
  SetCaption(LoadCoreString(saveMode_ ? kStringSaveTitle : kStringDeleteTitle));
  unsigned prompt = !saveMode_     ? kStringDeletePrompt
                    : unsavedMode_ ? kStringUnsavedPrompt
                                   : kStringNamePrompt;
  SetItemText(kPromptId, LoadCoreString(prompt));
  SetItemText(kNameId, name_);
  // A deletion only asks for confirmation, so the name is shown but cannot be edited, and GetName
  // returns the theme that was asked about.
  if (auto* e = Get<ui::Edit>(kNameId)) e->readOnly = !saveMode_;
  const bool yesNo = !saveMode_ || unsavedMode_;
  SetItemText(kYesId, yesNo ? u"&Yes" : u"&Save");
  SetItemText(kNoId, yesNo ? u"&No" : u"&Cancel");
  return true;
}

// Both refusals return without EndDialog, so the dialog stays open for another try. name_ takes
// the typed text only after both checks have passed.
void ThemePromptDlg::OnYes() {
  const std::u16string name = GetItemText(kNameId);
  if (name.empty()) {
    ShowCoreMessage(LoadCoreString(kStringNoName), ui::kMbOk | ui::kMbIconExclamation);
    return;
  }
  if (EqualsNoCase(name, DLabelThemes::kBuiltInTheme)) {
    ShowCoreMessage(LoadCoreString(kStringEnglishRefused), ui::kMbOk | ui::kMbIconExclamation);
    return;
  }
  name_ = name;
  EndDialog(ui::kIdOk);
}

void ThemePromptDlg::OnCancel() {
  // Drops the proposed name, so GetName is empty after a cancel.
  name_.clear();
  EndDialog(ui::kIdCancel);
}

// ---- the Labels tab ----

PrefCustomPlayerDlg::PrefCustomPlayerDlg(ui::Window* parent)
    : DTabPage(kTemplateId, parent), themes_(DLabelThemes::ForEditor()) {
  SetName(u"Labels");
  SetWindowRect({0, 0, ui::DialogUnitsToPixelsX(280), ui::DialogUnitsToPixelsY(272)});
  AddStatic(kGroupLabelId, u"Label Theme");
  combo_ = &AddComboBox(kComboId);
  Place(*combo_, 7, 16, 150, 100);
  Place(Add(std::make_unique<DButton>(kSaveAsId, u"&Save As...")), 162, 16, 52, 14);
  Place(Add(std::make_unique<DButton>(kDeleteId, u"&Delete")), 218, 16, 52, 14);
  Place(AddStatic(kGridFrameId, u""), 6, 40, 268, 210);
  Place(AddStatic(kCaptionId, u"Published Player Controls"), 7, 258, 266, 10);
  On(kComboId, ui::Code::kSelChange, [this](const ui::Notification&) { OnSelectionChange(); });
  On(kSaveAsId, ui::Code::kClicked, [this](const ui::Notification&) { PromptTheme(true, false); });
  On(kDeleteId, ui::Code::kClicked, [this](const ui::Notification&) { PromptTheme(false, false); });
}

bool PrefCustomPlayerDlg::OnInitDialog() {
  DTabPage::OnInitDialog();
  // The grid is made once, in the place of the frame control, and a second initialisation reuses
  // it. It must exist before FillGrid, and the theme list must be filled before
  // UpdateDeleteButton, which reads the selection.
  if (!grid_) {
    auto grid = std::make_unique<DGridCtrl>(kGridId);
    grid->SetBounds(Find(kGridFrameId)->Bounds());
    grid->SetGridParent(this);
    grid_ = &Add(std::move(grid));
  }
  FillThemeList();
  FillGrid();
  UpdateDeleteButton();
  return true;
}

std::u16string PrefCustomPlayerDlg::ComboText() const {
  const ui::ListControl::Item* item = combo_->ItemAt(combo_->Selection());
  return item ? item->text : u"";
}

// The combo keeps its items sorted, ignoring case.
int PrefCustomPlayerDlg::AddSorted(const std::u16string& name) {
  // Counts the items that sort before or equal to the name: "Blue" goes between "Amber" and
  // "Green" at index 1. The index is returned so that callers can select the new item.
  int at = 0;
  while (at < combo_->Count() && CompareNoCase(name, combo_->ItemAt(at)->text) >= 0) ++at;
  combo_->InsertItem(at, name);
  return at;
}

void PrefCustomPlayerDlg::FillThemeList() {
  combo_->Clear();
  for (const std::u16string& name : themes_.GetThemeNames()) AddSorted(name);
  // A current theme that is not in the list falls back to the first item.
  int at = FindThemeItem(*combo_, themes_.GetCurrentTheme());
  combo_->SetSelection(at < 0 ? 0 : at);
}

void PrefCustomPlayerDlg::FillGrid() {
  grid_->Clear();
  grid_->columns = {u"Visible", u"Description", u"Custom Label Text"};
  for (int mode = 0; mode < kWindowModeCount; ++mode) {
    for (int control = 0; control < kPlayerControlCount; ++control) {
      // A control that the mode does not offer gets no row, so GridVisible reads it as unchecked.
      if (!IsPlayerControlAvailable(mode, control)) continue;
      const std::vector<std::u16string> labels = themes_.GetLabels(mode, control);
      const std::u16string name = GetPlayerControlName(control);
      // The row data made of mode, control and label index is the key by which the cell methods
      // find a row again, so they do not depend on row positions. Index 0 carries the check box
      // and the first label; a control with three labels gets two more rows, with indexes 1 and 2.
      int row = grid_->AddGroupedRow(MakeGridRowData(mode, control, 0));
      grid_->SetItem(row, 0,
                     DGridCheckItem(themes_.IsVisible(mode, control), CanHidePlayerControl(mode, control)));
      grid_->SetItem(row, 1, DGridItem(name, false));
      grid_->SetItem(row, 2,
                     labels.empty() ? DGridItem(u"-- no label --", false) : DGridItem(labels[0], true));
      for (size_t i = 1; i < labels.size(); ++i) {
        row = grid_->AddGroupedRow(MakeGridRowData(mode, control, int(i)));
        grid_->SetItem(row, 0, DGridItem(u"", false));
        grid_->SetItem(row, 1, DGridItem(name, false));
        grid_->SetItem(row, 2, DGridItem(labels[i], true));
      }
    }
  }
}

bool PrefCustomPlayerDlg::GridVisible(int mode, int control) const {
  const ui::GridControl::Cell* cell = grid_->CellAt(grid_->FindRow(MakeGridRowData(mode, control, 0)), 0);
  return cell && DGridCheckItem::IsChecked(*cell);
}

void PrefCustomPlayerDlg::SetGridVisible(int mode, int control, bool on) {
  // The check state is kept as cell text, which GridVisible reads back through DGridCheckItem.
  if (ui::GridControl::Cell* cell = grid_->CellAt(grid_->FindRow(MakeGridRowData(mode, control, 0)), 0))
    cell->text = on ? u"1" : u"0";
}

std::u16string PrefCustomPlayerDlg::GridLabel(int mode, int control, int index) const {
  const ui::GridControl::Cell* cell = grid_->CellAt(grid_->FindRow(MakeGridRowData(mode, control, index)), 2);
  return cell ? cell->text : u"";
}

void PrefCustomPlayerDlg::SetGridLabel(int mode, int control, int index, const std::u16string& text) {
  if (ui::GridControl::Cell* cell = grid_->CellAt(grid_->FindRow(MakeGridRowData(mode, control, index)), 2))
    cell->text = text;
}

int PrefCustomPlayerDlg::OnGridItemChanged(ui::GridControl::Cell*, int, int) {
  // Editing a read-only theme moves the edit to a new copy: "Shared" becomes "Copy of Shared". The
  // grid is not reloaded, so the changed cell is kept. The copy also becomes the current theme,
  // because OnSelectionChange later saves or drops the edits under that name. No file is written
  // until SaveThemeAs.
  if (themes_.IsThemeReadOnly(ComboText())) {
    const std::u16string name = UniqueThemeName(*combo_, u"Copy of " + ComboText());
    SelectThemeName(name);
    themes_.SetCurrentTheme(name);
  }
  dirty_ = true;
  return 0;
}

// The whole name must match (ignoring case): a theme whose name merely
// begins with the name is another theme and stays.
void PrefCustomPlayerDlg::SelectThemeName(const std::u16string& name) {
  int at = FindThemeItem(*combo_, name);
  if (at < 0) {
    themes_.AddThemeName(name);
    combo_->SetSelection(AddSorted(name));
    UpdateDeleteButton();
    return;
  }
  combo_->SetSelection(at);
  // Same name in another spelling, such as "blue" for "Blue": the item is replaced so that the
  // combo shows the spelling just given.
  if (combo_->ItemAt(at)->text != name) {
    combo_->DeleteItem(at);
    combo_->SetSelection(AddSorted(name));
    UpdateDeleteButton();
  }
}

void PrefCustomPlayerDlg::RemoveThemeName(const std::u16string& name, bool selectNext) {
  int at = FindThemeItem(*combo_, name);
  if (at < 0) return;
  combo_->DeleteItem(at);
  // OnSelectionChange passes false, because there the user has already picked the next theme.
  if (!selectNext) return;
  // The item that moved up into the gap is selected, or the new last one when the end was deleted:
  // removing index 2 of three items selects index 1. An emptied list gives -1.
  combo_->SetSelection(at < combo_->Count() ? at : combo_->Count() - 1);
  UpdateDeleteButton();
}

void PrefCustomPlayerDlg::UpdateDeleteButton() {
  const std::u16string name = ComboText();
  EnableItem(kDeleteId, !name.empty() && !themes_.IsThemeReadOnly(name));
}

// Makes the theme current, applies it and writes its values into the existing rows. The rows are
// not rebuilt, so a label without a row is skipped. Unsaved edits in the grid are overwritten, so
// callers ask about them first where they matter.
void PrefCustomPlayerDlg::LoadTheme(const std::u16string& name) {
  themes_.SetCurrentTheme(name);
  themes_.ApplySelectedTheme();
  // A theme file may name itself differently from its catalogue entry: the
  // entry's name stays the current one.
  themes_.SetCurrentTheme(name);
  for (int mode = 0; mode < kWindowModeCount; ++mode) {
    for (int control = 0; control < kPlayerControlCount; ++control) {
      SetGridVisible(mode, control, themes_.IsVisible(mode, control));
      const std::vector<std::u16string> labels = themes_.GetLabels(mode, control);
      for (size_t i = 0; i < labels.size(); ++i) SetGridLabel(mode, control, int(i), labels[i]);
    }
  }
  dirty_ = false;
}

void PrefCustomPlayerDlg::SaveThemeAs(const std::u16string& name) {
  // Saving under the name of a shared theme makes the author's own theme
  // of that name; the shared file is never written.
  if (themes_.IsThemeReadOnly(name) && !themes_.GetThemeFile(name).empty()) {
    // Forgetting the entry and adding the name again separates it from the shared file before
    // anything is saved.
    themes_.ForgetTheme(name);
    themes_.AddThemeName(name);
  }
  // Must come before the save, since SaveThemeFile takes no name.
  themes_.SetCurrentTheme(name);
  for (int mode = 0; mode < kWindowModeCount; ++mode) {
    for (int control = 0; control < kPlayerControlCount; ++control) {
      themes_.SetVisible(mode, control, GridVisible(mode, control));
      // The theme supplies the number of labels and the grid their texts. A control without labels
      // skips the loop, so the "-- no label --" text of its row never gets into a theme.
      std::vector<std::u16string> labels = themes_.GetLabels(mode, control);
      for (size_t i = 0; i < labels.size(); ++i) labels[i] = GridLabel(mode, control, int(i));
      themes_.SetLabels(mode, control, std::move(labels));
    }
  }
  themes_.SaveThemeFile();
  dirty_ = false;
  UpdateDeleteButton();
}

void PrefCustomPlayerDlg::OnSelectionChange() {
  // At this point the combo already shows the new choice while themes_ still has the old one. Both
  // names are read first because the steps below change the combo.
  const std::u16string next = ComboText();
  const std::u16string current = themes_.GetCurrentTheme();
  if (EqualsNoCase(next, current)) {
    UpdateDeleteButton();
    return;
  }
  if (dirty_) {
    int answer =
        ShowCoreMessage(LoadCoreString(kStringSaveChanges), ui::kMbYesNoCancel | ui::kMbIconQuestion);
    if (answer == ui::kIdCancel) {
      // Cancel puts the old theme back in the combo. The grid was not touched, so the edits are
      // still there and dirty_ stays set.
      SelectThemeName(current);
      UpdateDeleteButton();
      return;
    }
    if (answer == ui::kIdYes) {
      SaveThemeAs(current);
    } else if (!themes_.IsThemeStored(current)) {
      // The user gave up the edits of a theme that was never stored, such as a copy made by
      // OnGridItemChanged. Nothing would be left to load for it, so its name goes too.
      RemoveThemeName(current, false);
      themes_.ForgetTheme(current);
    }
  }
  LoadTheme(next);
  UpdateDeleteButton();
}

// Serves Save As, Delete and the question about unsaved edits. A read-only theme is offered under
// a copy's name. Any answer but OK leaves the theme, the grid and dirty_ as they were.
void PrefCustomPlayerDlg::PromptTheme(bool saveMode, bool unsavedMode) {
  const std::u16string name = ComboText();
  const bool readOnly = themes_.IsThemeReadOnly(name);
  ThemePromptDlg prompt;
  prompt.SetParent(this);
  if (prompt.Prompt(*combo_, name, readOnly, saveMode, unsavedMode) != ui::kIdOk) return;
  const std::u16string chosen = prompt.GetName();
  if (saveMode) {
    SelectThemeName(chosen);
    SaveThemeAs(chosen);
    return;
  }
  if (readOnly) return;
  // The combo entry goes first and its neighbour is selected, so that ComboText below names the
  // theme to load in place of the deleted one.
  RemoveThemeName(chosen, true);
  themes_.DeleteTheme(chosen);
  LoadTheme(ComboText());
}

void PrefCustomPlayerDlg::SaveSettings() {
  // Saves as Save As does, but with the unsaved-edits question and Yes/No buttons. After a Yes the
  // current theme is the one just named, and that name is stored below.
  if (dirty_) PromptTheme(true, true);
  themes_.SaveSelectedTheme(themes_.GetCurrentTheme());
}

}  // namespace core

// The Labels tab of the Options dialog: the label themes of the published
// player in a combo box, the selected theme's controls and texts in a grid
// grouped by window mode, Save As and Delete; and the small dialog that
// asks for a theme's name or for a confirmation.
#pragma once

#include <string>

#include "shared/DButton.h"
#include "shared/DDialog.h"
#include "shared/DGridCtrl.h"
#include "shared/DLabelThemes.h"
#include "shared/DTabPage.h"

namespace core {

// A name not yet in the combo (ignoring case): the name itself, else the
// name, a blank and 1, 2, ... 99; after that the name itself.
std::u16string UniqueThemeName(const platform::ui::ListControl& combo, const std::u16string& name);
// The item whose whole text equals the name ignoring case; -1 when none.
int FindThemeItem(const platform::ui::ListControl& combo, const std::u16string& name);

class ThemePromptDlg : public DDialog {
public:
  static constexpr unsigned kTemplateId = 21007;
  static constexpr int kPromptId = 309, kNameId = 307, kYesId = 237, kNoId = 238;
  ThemePromptDlg();
  // IDOK or IDCANCEL; GetName gives the name after IDOK.
  intptr_t Prompt(const platform::ui::ListControl& combo, const std::u16string& name, bool makeCopy,
                  bool saveMode, bool unsavedMode);
  const std::u16string& GetName() const { return name_; }
  bool OnInitDialog() override;
  void OnCancel() override;

private:
  void OnYes();
  std::u16string name_;
  bool saveMode_ = true;
  bool unsavedMode_ = false;
};

class PrefCustomPlayerDlg : public DTabPage, public IDGridParent {
public:
  static constexpr unsigned kTemplateId = 3;
  static constexpr int kComboId = 306, kSaveAsId = 282, kDeleteId = 284, kGridFrameId = 283, kGridId = 1001;
  static constexpr int kCaptionId = 246, kGroupLabelId = 239;
  explicit PrefCustomPlayerDlg(platform::ui::Window* parent);
  bool OnInitDialog() override;

  int OnGridItemChanged(platform::ui::GridControl::Cell* item, int row, int column) override;
  // Options OK: asks about unsaved edits, then stores the selected theme.
  void SaveSettings();

  DLabelThemes& Themes() { return themes_; }
  DGridCtrl& Grid() { return *grid_; }
  platform::ui::ListControl& Combo() { return *combo_; }
  std::u16string ComboText() const;
  bool IsDirty() const { return dirty_; }

  // Grid cells by row data; a missing row reads unchecked and empty.
  bool GridVisible(int mode, int control) const;
  void SetGridVisible(int mode, int control, bool on);
  std::u16string GridLabel(int mode, int control, int index) const;
  void SetGridLabel(int mode, int control, int index, const std::u16string& text);

private:
  void FillThemeList();
  void FillGrid();
  void LoadTheme(const std::u16string& name);
  void SaveThemeAs(const std::u16string& name);
  void PromptTheme(bool saveMode, bool unsavedMode);
  void SelectThemeName(const std::u16string& name);
  void RemoveThemeName(const std::u16string& name, bool selectNext);
  void UpdateDeleteButton();
  void OnSelectionChange();
  int AddSorted(const std::u16string& name);

  DLabelThemes themes_;
  DGridCtrl* grid_ = nullptr;
  platform::ui::ListControl* combo_ = nullptr;
  bool dirty_ = false;
};

}  // namespace core

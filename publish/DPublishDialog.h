// The Publish Presentation dialog: course title, player skin, label theme,
// layout, output location and output options. OK checks the location and
// the title and prepares the output folder; Publish then stores the
// settings, writes the title back into the presentation, runs the
// pre-conversion and the conversion run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "shared/DDialog.h"
#include "shared/DLabelThemes.h"
#include "shared/PPTController.h"

class DPublishDialog : public DDialog {
public:
  // texts: arguments 1 to 9 of StartPublish; reserved: arguments 10 to 12;
  // unattended: argument 13.
  DPublishDialog(std::array<std::u16string, 9> texts, std::array<int32_t, 3> reserved, int32_t unattended,
                 platform::ui::Window* parent);
  ~DPublishDialog() override;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnOptions();
  void OnHelp();
  void OnBrowse();
  std::u16string GetDefaultFolder();

  void FillLabelThemeCombo();
  std::u16string GetSelectedLabelTheme() const;
  void SaveLabelTheme(const std::u16string& name);
  static bool IsValidTitle(const std::u16string& title);

  // What follows an accepted OK: settings, course name, pre-conversion and
  // the conversion run.
  void Publish();

  bool IsServerPublishing() const { return !texts_[7].empty(); }
  bool IsUnattended() const { return unattended_ != 0; }
  const std::u16string& Title() const { return title_; }
  const std::u16string& OutputFolder() const { return outputFolder_; }
  PPTController& Controller() { return *controller_; }

private:
  void FillSkinCombo();
  std::u16string SelectedText(int id) const;
  bool CheckLocation();
  bool ChooseTitle();
  bool IsSafeOutputFolder(const std::u16string& folder);
  bool PrepareOutputFolder();
  void WriteCourseName();
  void StoreSettings();
  int RunPreconversion(bool lms, int16_t* flash6, uint16_t* status);

  std::array<std::u16string, 9> texts_;
  std::array<int32_t, 3> reserved_;
  int32_t unattended_;
  std::u16string location_;
  std::u16string initialTitle_;
  std::u16string title_;
  std::u16string outputFolder_;
  bool outputOwned_ = false;
  int64_t startTime_ = 0;
  std::unique_ptr<PPTController> controller_;
  DLabelThemes themes_;
  std::u16string themeAtStart_;
};

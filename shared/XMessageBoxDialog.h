#pragma once
// The running message box: the dialog built from the box's template, with
// its countdown, its delay before the buttons work, the Escape rule, the
// Help and Report buttons and the check box.

#include <string>

#include "platform/ui/DialogTemplate.h"
#include "shared/DDialog.h"

class CXDialogTemplate;

class XMessageBoxDialog : public DDialog {
public:
  XMessageBoxDialog(CXDialogTemplate& layout, const platform::ui::DialogTemplateData& data);
  bool OnInitDialog() override;
  bool OnCommand(const platform::ui::Notification& n) override;
  void OnTimer(int id) override;
  void OnNcLButtonDown(int hit, platform::ui::Point screen) override;
  std::u16string Describe() const override;

  static constexpr int kCountdownTimer = 1;
  static constexpr int kDisabledTimer = 2;

private:
  void StopCountdown();
  void HandleCommand(uint32_t id);
  void Finish(uint32_t value);
  void ShowHelp();
  bool EscapeAllowed() const;
  void EnableButtons(bool on);

  CXDialogTemplate& layout_;
  uint32_t remaining_ = 0;
  std::u16string savedCaption_;
  bool buttonsDisabled_ = false;
};

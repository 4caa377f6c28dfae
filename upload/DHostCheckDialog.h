// The window of the host check (template 8001, no caption): "Checking for
// host, please wait..." over a looping indicator that stands for the
// library's animation, and a Cancel button. It runs modally for one check,
// which runs on its worker thread (DTransferDialog).
#pragma once

#include "upload/DTransferDialog.h"

class DHostCheckDialog : public DTransferDialog {
public:
  DHostCheckDialog();
  bool OnInitDialog() override;  // starts the indicator, then the check
  void OnDestroy() override;     // stops the indicator
  bool IsAnimating() const;

protected:
  void OnCancelRequested() override;
};

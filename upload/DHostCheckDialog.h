// The small window of the host check (template 8001, no caption, no
// buttons): "Checking for host, please wait..." over a looping indicator
// that stands for the library's animation. It is modeless and lives for
// one check.
#pragma once

#include "shared/DDialog.h"

class DHostCheckDialog : public DDialog {
public:
  DHostCheckDialog();
  bool OnInitDialog() override;  // starts the indicator
  void OnDestroy() override;     // stops it
  bool IsAnimating() const;
};

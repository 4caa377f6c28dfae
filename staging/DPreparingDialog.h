// The small modeless window shown while a presentation is prepared: no
// caption, "Preparing presentation..." over a progress bar (0-100).
#pragma once

#include "shared/DDialog.h"

class DPreparingDialog : public DDialog {
public:
  DPreparingDialog();
  // Creates the window (modeless, no parent) and shows it.
  bool Show();
  void SetPos(int position);
  int Pos() const;
};

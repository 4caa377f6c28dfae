// The base of every page shown inside a tab window: a dialog whose
// commands reach the window hosting the page as well, after the page's own
// handlers ran.
#pragma once

#include "shared/DDialog.h"

class DTabPage : public DDialog {
public:
  DTabPage(unsigned templateId, platform::ui::Window* parent);
  ~DTabPage() override;

  // The page's own handling first; then the same command goes to the
  // hosting dialog, whose answer is returned (the page's when it has none).
  bool OnCommand(const platform::ui::Notification& n) override;
};

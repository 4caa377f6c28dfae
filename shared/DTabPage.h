// The base of every page shown inside a tab window: a dialog whose
// commands reach the window hosting the page as well, after the page's own
// handlers ran, and whose controls' events go to that window.
#pragma once

#include "shared/DDialog.h"

class DTabPage : public DDialog {
public:
  DTabPage(unsigned templateId, platform::ui::Window* parent);
  ~DTabPage() override;

  // The page's own handling first; then the same command goes to the
  // hosting dialog, whose answer is returned (the page's when it has none).
  bool OnCommand(const platform::ui::Notification& n) override;
  // Events of the page's contained controls (ActiveX controls, code
  // kCodeControlEvent) go to the hosting window's routing with the same
  // arguments; anything else takes the page's own routing.
  bool OnCmdMsg(int id, int code, platform::ui::ControlEvent* event) override;
};

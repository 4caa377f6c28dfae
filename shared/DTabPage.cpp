/*
 * Commands run through the page and then its host, while control events bypass the page; a parent
 * that is no dialog leaves both to the page.
 */
#include "shared/DTabPage.h"

namespace ui = platform::ui;

DTabPage::DTabPage(unsigned templateId, ui::Window* parent) : DDialog(templateId, parent) {
  SetStyle(ui::kWsChild);
}

DTabPage::~DTabPage() = default;

bool DTabPage::OnCommand(const ui::Notification& n) {
  bool handled = DDialog::OnCommand(n);
  // The host is called first in this expression, so a handled command still reaches it.
  if (auto* host = dynamic_cast<ui::Dialog*>(Parent())) return host->OnCommand(n) || handled;
  return handled;
}

bool DTabPage::OnCmdMsg(int id, int code, ui::ControlEvent* event) {
  if (code == ui::kCodeControlEvent)
    if (auto* host = dynamic_cast<ui::Dialog*>(Parent())) return host->OnCmdMsg(id, code, event);
  return DDialog::OnCmdMsg(id, code, event);
}

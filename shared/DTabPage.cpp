#include "shared/DTabPage.h"

namespace ui = platform::ui;

DTabPage::DTabPage(unsigned templateId, ui::Window* parent) : DDialog(templateId, parent) {
  SetStyle(ui::kWsChild);
}

DTabPage::~DTabPage() = default;

bool DTabPage::OnCommand(const ui::Notification& n) {
  bool handled = DDialog::OnCommand(n);
  if (auto* host = dynamic_cast<ui::Dialog*>(Parent())) return host->OnCommand(n) || handled;
  return handled;
}

/*
 * Builds the progress window in the constructor and removes it in Close, which the destructor also
 * calls. The bar is looked up by its identifier at each use, and a missing bar is tolerated.
 */
#include "shared/DAudioProgressDialog.h"

#include "platform/ui/Control.h"

namespace {
// One observer shared by all dialogs, created on first use and empty until set.
std::function<void(int)>& Observer() {
  static std::function<void(int)> observer;
  return observer;
}
}  // namespace

DAudioProgressDialog::DAudioProgressDialog(platform::ui::Window* parent, unsigned templateId)
    : DDialog(templateId, parent) {
  SetName(u"DAudioProgressDialog");
  AddProgress(kProgressId, 0, 100);
  AddStatic(kTextId, u"Processing audio files from presentation...");
  Create();
}

DAudioProgressDialog::~DAudioProgressDialog() { Close(); }

bool DAudioProgressDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  SetRange(0, 100);
  return true;
}

void DAudioProgressDialog::ShowProgress() {
  Show(true);
  SetRange(0, 100);
}

void DAudioProgressDialog::SetMessage(const std::u16string& text) { SetItemText(kTextId, text); }

std::u16string DAudioProgressDialog::GetMessage() const { return GetItemText(kTextId); }

void DAudioProgressDialog::SetRange(int lo, int hi) {
  if (auto* bar = Get<platform::ui::RangeControl>(kProgressId)) bar->SetRange(lo, hi);
}

void DAudioProgressDialog::SetPos(int pos) {
  auto* bar = Get<platform::ui::RangeControl>(kProgressId);
  if (!bar) return;
  bar->SetPos(pos);
  // Reports the position read back from the bar, not the argument, so the observer sees what the
  // control really took.
  if (Observer()) Observer()(bar->Pos());
}

int DAudioProgressDialog::GetPos() const {
  auto* bar = Get<platform::ui::RangeControl>(kProgressId);
  return bar ? bar->Pos() : 0;
}

void DAudioProgressDialog::Close() {
  // The test lets Close be called before the destructor calls it again.
  if (IsCreated()) Destroy();
}

void DAudioProgressDialog::SetPositionObserver(std::function<void(int)> observer) {
  Observer() = std::move(observer);
}

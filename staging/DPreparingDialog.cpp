/*
 * Lays out a small popup centred on the screen and passes positions to its progress bar. The
 * constructor only describes the window; Show creates it when needed, so repeated calls reuse it.
 */
#include "staging/DPreparingDialog.h"

#include "platform/ui/Metrics.h"
#include "staging/StagingResources.h"

using platform::ui::RangeControl;

DPreparingDialog::DPreparingDialog() : DDialog(kPreparingDialogId, nullptr) {
  frameLookEnabled = 0;  // no caption to draw
  SetStyle(platform::ui::kWsPopup);
  const platform::ui::Metrics& m = platform::ui::GetMetrics();
  SetWindowRect({0, 0, 186 * m.dialogBaseX / 4, 43 * m.dialogBaseY / 8});
  CenterOver({0, 0, m.screenWidth, m.screenHeight});
  AddStatic(kPreparingTextId, u"Preparing presentation...");
  AddProgress(kPreparingProgressId, 0, 100);
}

bool DPreparingDialog::Show() {
  if (!IsCreated() && !Create()) return false;
  DDialog::Show(true);
  return true;
}

void DPreparingDialog::SetPos(int position) {
  // Without a bar the position is dropped, and Pos then reports 0.
  if (auto* bar = Get<RangeControl>(kPreparingProgressId)) bar->SetPos(position);
}

int DPreparingDialog::Pos() const {
  const auto* bar = Get<RangeControl>(kPreparingProgressId);
  return bar ? bar->Pos() : 0;
}

/*
 * Shows a looping indicator while a host check runs on the base class's worker thread. The marquee
 * style bit is the only animation state: OnInitDialog sets it, OnDestroy clears it and IsAnimating
 * reads it.
 */
#include "upload/DHostCheckDialog.h"

#include "platform/ui/Metrics.h"
#include "upload/UploadResources.h"

using platform::ui::RangeControl;

DHostCheckDialog::DHostCheckDialog() : DTransferDialog(kHostCheckDialogId, nullptr) {
  frameLookEnabled = 0;  // no caption to draw
  SetStyle(platform::ui::kWsPopup);
  const platform::ui::Metrics& m = platform::ui::GetMetrics();
  // Dialog units: a quarter of the base width across, an eighth of the base height down. A base
  // width of 8 gives 164 * 8 / 4 = 328 pixels.
  const int width = 164 * m.dialogBaseX / 4;
  const int height = 57 * m.dialogBaseY / 8;
  SetWindowRect({0, 0, width, height});
  CenterOver({0, 0, m.screenWidth, m.screenHeight});
  AddStatic(kHostCheckTextId, u"Checking for host, please wait...");
  AddProgress(kHostCheckAnimationId, 0, 100).SetData(kHostCheckAviId);
  AddButton(platform::ui::kIdCancel, u"Cancel");
}

bool DHostCheckDialog::OnInitDialog() {
  // Skips DTransferDialog's version, which would start the worker before the indicator is set up.
  DDialog::OnInitDialog();
  auto* indicator = Get<RangeControl>(kHostCheckAnimationId);
  indicator->SetStyle(indicator->Style() |
                      kPbsMarquee);  // plays from the first frame to the last, again and again
  StartTransfer();
  return true;
}

void DHostCheckDialog::OnDestroy() {
  auto* indicator = Get<RangeControl>(kHostCheckAnimationId);
  indicator->SetStyle(indicator->Style() & ~kPbsMarquee);
}

bool DHostCheckDialog::IsAnimating() const {
  const auto* indicator = Get<RangeControl>(kHostCheckAnimationId);
  return IsVisible() && indicator && (indicator->Style() & kPbsMarquee) != 0;
}

void DHostCheckDialog::OnCancelRequested() {
  EnableItem(platform::ui::kIdCancel, false);
  SetItemText(kHostCheckTextId, u"Cancelling...");
}

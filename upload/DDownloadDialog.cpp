/*
 * Shows a running download and carries its progress from the worker thread to the window. The base
 * class's Run opens the modal loop; OnInitDialog sets the looping style first and then starts the
 * worker. ShowReceived stores the count and posts a text update to the dialog's own thread, so
 * received_ and updatePosted_ are shared between the threads and atomic.
 */
#include "upload/DDownloadDialog.h"

#include "platform/ui/Metrics.h"
#include "shared/TextConversion.h"
#include "upload/UploadResources.h"

using platform::ui::RangeControl;

std::u16string ReceivedText(uint64_t bytes) {
  return Utf8ToWide(std::to_string(bytes / 1024)) + u" KB received";
}

DDownloadDialog::DDownloadDialog(const std::u16string& url) : DTransferDialog(kDownloadDialogId, nullptr) {
  SetText(u"Downloading");
  const platform::ui::Metrics& m = platform::ui::GetMetrics();
  SetWindowRect({0, 0, 220 * m.dialogBaseX / 4, 70 * m.dialogBaseY / 8});
  CenterOver({0, 0, m.screenWidth, m.screenHeight});
  AddStatic(kDownloadAddressId, url);
  AddStatic(kDownloadReceivedId, ReceivedText(0));
  AddProgress(kDownloadIndicatorId, 0, 100);
  AddButton(platform::ui::kIdCancel, u"Cancel");
}

bool DDownloadDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  auto* indicator = Get<RangeControl>(kDownloadIndicatorId);
  indicator->SetStyle(indicator->Style() | kPbsMarquee);  // the size is not known beforehand
  StartTransfer();
  return true;
}

void DDownloadDialog::OnDestroy() {
  auto* indicator = Get<RangeControl>(kDownloadIndicatorId);
  indicator->SetStyle(indicator->Style() & ~kPbsMarquee);
}

void DDownloadDialog::ShowReceived(uint64_t bytes) {
  received_ = bytes;
  // One update waits at a time; it shows the latest count when it runs.
  if (updatePosted_.exchange(true)) return;
  Post([this] {
    // Cleared before received_ is read: a count stored after that read posts a new update instead
    // of being lost.
    updatePosted_ = false;
    // After a cancel the "Cancelling..." text has to stay.
    if (!CancelRequested()) SetItemText(kDownloadReceivedId, ReceivedText(received_));
  });
}

void DDownloadDialog::OnCancelRequested() {
  EnableItem(platform::ui::kIdCancel, false);
  SetItemText(kDownloadReceivedId, u"Cancelling...");
}

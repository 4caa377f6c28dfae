/*
 * Ties one worker thread to one modal loop. Run stores the work and opens the loop, StartTransfer
 * launches the worker, and the worker posts EndDialog when its work returns.
 */
#include "upload/DTransferDialog.h"

#include "platform/ui/Window.h"

DTransferDialog::DTransferDialog(unsigned templateId, platform::ui::Window* parent)
    : DDialog(templateId, parent) {}

DTransferDialog::~DTransferDialog() { StopTransfer(); }

int DTransferDialog::Run(Work work) {
  work_ = std::move(work);
  cancel_ = false;
  transferResult_ = 1;
  DoModal();
  // A loop ended from outside (a run that gives up) stops the transfer too.
  StopTransfer();
  // The join in StopTransfer makes this plain int readable here.
  return transferResult_;
}

bool DTransferDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  StartTransfer();
  return true;
}

void DTransferDialog::StartTransfer() {
  // A second call must not replace a running thread.
  if (worker_.joinable()) return;
  if (!work_) {
    EndDialog(platform::ui::kIdOk);
    return;
  }
  worker_ = std::thread([this] {
    const std::function<bool()> cancelled = [this] { return cancel_.load(); };
    transferResult_ = work_(cancelled);
    Post([this] { EndDialog(platform::ui::kIdOk); });
  });
}

void DTransferDialog::OnCancel() {
  if (cancel_ || !worker_.joinable()) return;
  cancel_ = true;
  OnCancelRequested();
}

void DTransferDialog::StopTransfer() {
  if (!worker_.joinable()) return;
  // Set before the join, which would otherwise wait for the transfer's full course.
  cancel_ = true;
  worker_.join();
}

// A modal dialog that runs one transfer (a download, a host check) on a
// worker thread. Its modal loop keeps the user-interface thread going
// meanwhile: posted work runs and every window's timers fire. Cancel (the
// button, Escape or Close) asks the transfer to stop, which it does within
// a few hundredths of a second; the dialog ends when the transfer has.
// Enter does nothing.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "platform/ui/UiDriver.h"
#include "shared/DDialog.h"

class DTransferDialog : public DDialog {
public:
  // The transfer: it asks `cancelled` as it goes and returns its result.
  using Work = std::function<int(const std::function<bool()>& cancelled)>;

  DTransferDialog(unsigned templateId, platform::ui::Window* parent);
  ~DTransferDialog() override;  // stops and waits for a transfer still running

  // Runs the dialog modally with the transfer on the worker thread and
  // returns the transfer's result once the worker has ended.
  int Run(Work work);
  bool CancelRequested() const { return cancel_; }

  bool OnInitDialog() override;  // starts the transfer
  void OnOK() override {}
  void OnCancel() override;
  // The dialog runs by itself.
  platform::ui::UiStep DefaultStep() const override { return platform::ui::UiStep::Wait(); }

protected:
  // Starts the worker; for a subclass's own OnInitDialog, after its set-up.
  void StartTransfer();
  // Told on the user-interface thread that a cancel was asked for.
  virtual void OnCancelRequested() {}

private:
  void StopTransfer();

  Work work_;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
  int transferResult_ = 1;  // written by the worker before it ends
};

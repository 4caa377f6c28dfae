// The window of a download (template 8002, "Downloading"): the address, how
// much has arrived and a looping indicator, with a Cancel button. It runs
// modally for one download, which runs on its worker thread
// (DTransferDialog).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "upload/DTransferDialog.h"

class DDownloadDialog : public DTransferDialog {
public:
  explicit DDownloadDialog(const std::u16string& url);
  bool OnInitDialog() override;
  void OnDestroy() override;
  // Any thread: the bytes that have arrived so far.
  void ShowReceived(uint64_t bytes);

protected:
  void OnCancelRequested() override;

private:
  std::atomic<uint64_t> received_{0};
  std::atomic<bool> updatePosted_{false};
};

// "12 KB received" (whole kilobytes, rounded down).
std::u16string ReceivedText(uint64_t bytes);

// The upload's modal progress dialog (template 8000): it owns the upload
// session, starts the worker thread when it opens and shows what the
// worker posts. The worker never touches the dialog's controls: it posts
// messages, which run in the dialog's modal loop on the user-interface
// thread, and it never shows a message box itself: the notices it posts
// are shown here.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include "platform/ui/UiDriver.h"
#include "shared/DDialog.h"
#include "upload/UploadSession.h"

// Messages of the worker to the dialog.
inline constexpr unsigned kWmApp = 0x8000;
inline constexpr unsigned UM_UPLOAD_CLOSE = kWmApp + 1910;
inline constexpr unsigned UM_UPLOAD_STARTED = kWmApp + 1911;
inline constexpr unsigned UM_UPLOAD_DONE = kWmApp + 1912;
inline constexpr unsigned UM_UPLOAD_FAILED = kWmApp + 1913;
inline constexpr unsigned UM_UPLOAD_BYTES = kWmApp + 1914;
inline constexpr unsigned UM_UPLOAD_CONNECTING = kWmApp + 1915;
inline constexpr unsigned UM_UPLOAD_PREPARING = kWmApp + 1916;
inline constexpr unsigned UM_UPLOAD_PROGRESS = kWmApp + 1917;
inline constexpr unsigned UM_UPLOAD_PART_RETRY = kWmApp + 1918;
inline constexpr unsigned UM_UPLOAD_ENABLE_ABORT = kWmApp + 1920;
inline constexpr unsigned UM_UPLOAD_FINISHING = kWmApp + 1921;

class CStatViewDlg : public DDialog {
public:
  CStatViewDlg();
  ~CStatViewDlg() override;

  UploadSession& Session() { return session_; }
  const UploadSession& Session() const { return session_; }

  bool OnInitDialog() override;
  void OnOK() override {}  // Enter does nothing
  void OnCancel() override;
  // Waits while the upload runs; once it has ended, presses the button.
  platform::ui::UiStep DefaultStep() const override;

  // Worker side (any thread): a message, and a notice for the user.
  void PostUploadMessage(unsigned message, int64_t lParam = 0);
  void PostNotice(std::u16string text, uint32_t style, bool evenWhenCancelled);

  // Ends the upload: sets the cancel flag when the worker still runs and
  // waits for it. Called once the modal loop has ended.
  void StopWorker();

protected:
  virtual void OnUploadMessage(unsigned message, int64_t lParam);

private:
  UploadSession session_;
  std::thread worker_;
};

// Runs the dialog modally and returns the upload's status once the worker
// has ended.
int RunUploadDialog(CStatViewDlg& dialog);

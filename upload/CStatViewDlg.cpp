/*
 * Turns the worker's posted messages into the caption, progress bar and single button of the
 * upload dialog. Opening the dialog starts the worker thread; its messages arrive in
 * OnUploadMessage, while the button goes to OnCancel. The session's cancel and finished flags link
 * the two sides: cancel asks the worker to stop and silences most later messages, and finished
 * makes the next button press close the dialog. The worker uses this object, so it must be joined
 * before the dialog is destroyed.
 */
#include "upload/CStatViewDlg.h"

#include <charconv>

#include "platform/ui/MessageBox.h"
#include "upload/QvUploadApp.h"
#include "upload/UploadBodies.h"
#include "upload/UploadResources.h"
#include "upload/UploadWorker.h"

using platform::ui::Button;
using platform::ui::RangeControl;
using platform::ui::UiStep;

namespace {

// Widens char by char, so the text must be ASCII.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// "Uploading - 0 MBytes sent", then the megabytes with one decimal (C locale).
std::u16string SentCaption(int64_t bytes) {
  // Zero and negative counts show a plain 0; a single byte already shows "0.0", and 1572864 bytes
  // show "1.5".
  if (bytes < 1) return u"Uploading - 0 MBytes sent";
  // The largest int64_t gives 13 digits, a point and one decimal, well within 32 characters.
  char number[32];
  auto end = std::to_chars(number, number + sizeof number, static_cast<double>(bytes) / 1048576.0,
                           std::chars_format::fixed, 1);
  return u"Uploading - " + Ascii(std::string_view(number, end.ptr - number)) + u" MBytes sent";
}

}  // namespace

CStatViewDlg::CStatViewDlg() : DDialog(kUploadDialogId, nullptr) {
  // Disabled until the worker reports that it has started or allows an abort.
  AddButton(platform::ui::kIdCancel, u"Abort").Enable(false);
  AddProgress(kUploadProgressId, 0, 100);
  session_.SetRandomId(NewRandomID());
}

// Destroying a joinable std::thread ends the program, so the worker is joined here even if
// RunUploadDialog was not used. No exception may leave a destructor, hence the nested handlers.
CStatViewDlg::~CStatViewDlg() {
  try {
    StopWorker();
  } catch (...) {
    try {
      UploadMessageBox(u"Exception occurred in CStatViewDlg destructor!",
                       platform::ui::kMbOk | platform::ui::kMbIconHand);
    } catch (...) {}
  }
}

bool CStatViewDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = static_cast<int>(kUploadIconId);
  SetCaption(u"Initializing...");
  // Assigning to a thread that is still joinable would end the program, so a second initialization
  // keeps the existing one.
  if (!worker_.joinable()) worker_ = std::thread([this] { UploadThreadProc(this); });
  return true;
}

// The first press during an upload asks for an abort and leaves the dialog open, with the button
// disabled. As finished is set too, a press after the button is enabled again closes the dialog.
void CStatViewDlg::OnCancel() {
  if (session_.finished) {
    EndDialog(platform::ui::kIdCancel);
    return;
  }
  session_.cancel = true;
  EnableItem(platform::ui::kIdCancel, false);
  session_.finished = true;
  SetCaption(u"Aborting, please wait...");
}

UiStep CStatViewDlg::DefaultStep() const {
  const auto* button = Get<Button>(platform::ui::kIdCancel);
  // Right after an abort finished is already true, but the button is still disabled, so the step
  // remains a wait.
  if (session_.finished && button && button->IsEnabled()) return UiStep::Click(platform::ui::kIdCancel);
  return UiStep::Wait();
}

void CStatViewDlg::PostUploadMessage(unsigned message, int64_t lParam) {
  Post([this, message, lParam] { OnUploadMessage(message, lParam); });
}

void CStatViewDlg::PostNotice(std::u16string text, uint32_t style, bool evenWhenCancelled) {
  Post([this, text = std::move(text), style, evenWhenCancelled] {
    // Tested when the notice runs, not when it is posted, so an abort also drops notices already
    // in the queue.
    if (session_.cancel && !evenWhenCancelled) return;
    UploadMessageBox(text, style);
  });
}

// May be called twice, as after the join the thread is no longer joinable. The cancel flag is also
// set when the worker has ended by itself but was not joined yet.
void CStatViewDlg::StopWorker() {
  if (!worker_.joinable()) return;
  session_.cancel = true;  // a worker still running stops at its next step
  worker_.join();
}

void CStatViewDlg::OnUploadMessage(unsigned message, int64_t lParam) {
  // After an abort, late progress or completion messages must not replace the "Aborting" caption.
  // The two exceptions are what still lets the dialog close.
  if (session_.cancel && message != UM_UPLOAD_CLOSE && message != UM_UPLOAD_ENABLE_ABORT) return;
  auto* progress = Get<RangeControl>(kUploadProgressId);
  auto* button = Get<Button>(platform::ui::kIdCancel);
  switch (message) {
    case UM_UPLOAD_CLOSE:
      EndDialog(platform::ui::kIdCancel);
      break;
    case UM_UPLOAD_STARTED:
      progress->SetRange(0, 100);
      button->Enable(true);
      SetCaption(SentCaption(0));
      break;
    case UM_UPLOAD_DONE:
      // From here OnCancel treats the button as a close and no longer as an abort.
      session_.finished = true;
      progress->SetPos(100);
      button->SetText(u"Continue");
      button->Enable(true);
      SetCaption(u"Upload completed");
      break;
    case UM_UPLOAD_FAILED:
      session_.finished = true;
      button->SetText(u"Close");
      button->Enable(true);
      SetCaption(u"Transfer failed!");
      break;
    case UM_UPLOAD_BYTES:
      SetCaption(SentCaption(lParam));
      break;
    case UM_UPLOAD_CONNECTING:
      SetCaption(session_.retrying ? u"Retrying connection..." : u"Connecting...");
      break;
    case UM_UPLOAD_PREPARING:
      SetCaption(u"Preparing file for upload (this may take a while) ...");
      break;
    case UM_UPLOAD_PROGRESS:
      progress->SetPos(static_cast<int>(lParam));
      break;
    case UM_UPLOAD_PART_RETRY:
      SetCaption(u"Connection problems - retrying (attempt #" + Ascii(std::to_string(lParam)) + u")");
      break;
    // While the upload runs this permits an abort; after one it permits closing, as finished is
    // then set.
    case UM_UPLOAD_ENABLE_ABORT:
      button->Enable(true);
      break;
    case UM_UPLOAD_FINISHING:
      progress->SetPos(100);
      SetCaption(u"Finishing upload, please wait...");
      break;
    default:
      break;
  }
}

int RunUploadDialog(CStatViewDlg& dialog) {
  dialog.DoModal();
  // Joining first makes the status final and the worker's writes visible to this thread.
  dialog.StopWorker();
  return dialog.Session().status;
}

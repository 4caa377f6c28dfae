/*
 * Carries out the library's exports: it converts the untyped text arguments, runs the matching
 * dialog modally and turns the outcome into a plain status. Each call first makes sure that the
 * application object exists, and catches every exception, since the callers come through a C
 * interface. Results go back through CopyOut, which handles both text widths.
 */
#include "upload/QvUploadCalls.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/MessageBox.h"
#include "shared/TextConversion.h"
#include "upload/CStatViewDlg.h"
#include "upload/DDownloadDialog.h"
#include "upload/DHostCheckDialog.h"
#include "upload/HttpDownload.h"
#include "upload/QvUploadApp.h"

namespace {

constexpr size_t kMessageBoxChars = 256;  // of a download error shown in a box

std::string NativePath(const void* text, int isWide) { return WideToUtf8(ToWString(text, isWide)); }

// Copies the text into a caller's buffer of `chars` characters, cut to fit
// and always terminated.
void CopyOut(const std::u16string& text, void* buffer, size_t chars, int isWide) {
  if (!buffer || chars == 0) return;
  if (isWide) {
    // One character is kept for the terminator: a buffer of 8 takes at most 7.
    const size_t n = std::min(text.size(), chars - 1);
    auto* out = static_cast<char16_t*>(buffer);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
  } else {
    // Converted before cutting, because `chars` counts bytes here and one wide character may
    // become several.
    const std::string ansi = WideToAnsi(text);
    const size_t n = std::min(ansi.size(), chars - 1);
    auto* out = static_cast<char*>(buffer);
    std::memcpy(out, ansi.data(), n);
    out[n] = 0;
  }
}

// The order of `texts` must match `fields` exactly; index 8 is the local file. It is stored twice:
// as localFile through ToAString, and as UTF-8 in localPath, which the file functions open.
void FillSession(UploadSession& s, const void* const texts[10], int isWide) {
  std::string* fields[10] = {&s.proxy,    &s.server,  &s.path,        &s.version,   &s.userName,
                             &s.password, &s.caption, &s.description, &s.localFile, &s.reserved};
  for (int i = 0; i < 10; ++i) *fields[i] = ToAString(texts[i], isWide);
  s.localPath = NativePath(texts[8], isWide);
}

}  // namespace

int StartUploadCall(const void* proxy, const void* server, const void* path, const void* version,
                    const void* userName, const void* password, const void* caption, const void* description,
                    const void* localFile, const void* reserved, int soundQuality, int flashVersion,
                    int priority, int retrying, int port, int isWide, void* reply) {
  try {
    UploadApp();
    CStatViewDlg dialog;
    UploadSession& s = dialog.Session();
    const void* const texts[10] = {proxy,    server,  path,        version,   userName,
                                   password, caption, description, localFile, reserved};
    FillSession(s, texts, isWide);
    s.soundQuality = soundQuality;
    s.flashVersion = flashVersion;
    s.priority = priority;
    s.retrying = retrying != 0;
    // Only the low 16 bits count: 65,616 becomes 80.
    s.port = static_cast<uint16_t>(port & 0xFFFF);
    s.reply.clear();
    const int status = RunUploadDialog(dialog);
    // With any other status the caller's buffer stays untouched.
    if (status == kUploadOk || status == kUploadRefused)
      CopyOut(AnsiToWide(s.reply), reply, kUploadReplyChars, isWide);
    return status;
  } catch (...) {
    return kUploadBrokenOff;
  }
}

int HttpDownload2Call(const void* url, const void* localPath, void* errorBuffer, int errorLength,
                      int isWide) {
  try {
    UploadApp();
    const std::string address = NativePath(url, isWide);
    const std::string path = NativePath(localPath, isWide);
    // The address, path and error must be declared before the window. The worker uses them by
    // reference, and the window's destructor, which runs first, waits for the worker.
    std::string error;
    DDownloadDialog window(Utf8ToWide(address));
    const int result = window.Run([&](const std::function<bool()>& cancelled) {
      // Runs on the worker thread; ShowReceived may be called from there.
      return DownloadToFile(address, path, &error, cancelled,
                            [&window](uint64_t bytes) { window.ShowReceived(bytes); });
    });
    if (result == kDownloadOk) return kDownloadOk;
    // Read only after Run has returned, when the worker no longer writes the error.
    const std::u16string text = Utf8ToWide(error);
    // A caller with a buffer also gets the text of a cancelled download; without one, a cancel
    // stays silent.
    if (errorBuffer && errorLength > 0) {
      CopyOut(text, errorBuffer, static_cast<size_t>(errorLength), isWide);
    } else if (result != kDownloadCancelled && !text.empty()) {
      // The user who cancelled knows why nothing came.
      UploadMessageBox(text.substr(0, kMessageBoxChars), platform::ui::kMbOk | platform::ui::kMbIconHand);
    }
    return result == kDownloadCancelled ? kDownloadCancelled : kDownloadFailed;
  } catch (...) {}
  return kDownloadFailed;
}

int TouchHostCall(const void* host, int port, const void* path, int isWide) {
  try {
    UploadApp();
    DHostCheckDialog window;
    return TouchHost(ToAString(host, isWide), static_cast<uint16_t>(port & 0xFFFF), ToAString(path, isWide),
                     window);
  } catch (...) {
    return 1;
  }
}

// The C export of QvOutput.so. Texts come as wide (UTF-16) text when
// argument 14 is set, else as 8-bit text in the active code page.
#include <array>
#include <cstdint>
#include <exception>

#include "publish/DPublishDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "publish/OutputApp.h"
#include "shared/PublishReport.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The folder of a path as the file system resolves it.
std::u16string FolderOf(const std::u16string& path) {
  std::u16string drive, folder;
  SplitPath(path, &drive, &folder, nullptr, nullptr);
  return MakePath(drive, folder, u"", u"");
}

void ReportEnd(PublishReport::End end, const std::u16string& failure) {
  PublishReport report;
  report.end = end;
  report.failure = failure;
  SetLastPublishReport(report);
}

// Nothing escapes the export; the author is still told that the run
// stopped, and why when the reason is known.
void StoppedByAnError(const std::u16string& what) {
  const std::u16string text =
      u"Publishing stopped because of an unexpected error" + (what.empty() ? u"." : u": " + what);
  try {
    ReportEnd(PublishReport::End::kFailed, text);
    platform::ui::AppMessageBox(text, platform::ui::kMbOk | platform::ui::kMbIconHand);
  } catch (...) {}
}

}  // namespace

QV_EXPORT int StartPublish(const void* a1, const void* a2, const void* a3, const void* a4, const void* a5,
                           const void* a6, const void* a7, const void* a8, const void* a9, int32_t a10,
                           int32_t a11, int32_t a12, int32_t unattended, int32_t isWide) {
  // The private folder this run made, removed by its own path: a library
  // called during the run (the podcast export) may set another work folder.
  std::u16string privateWork;
  // The run's message boxes are this library's, also after the libraries
  // it calls have made their own application objects.
  platform::ui::AppScope scope(OutputApp());
  try {
    const void* args[9] = {a1, a2, a3, a4, a5, a6, a7, a8, a9};
    std::array<std::u16string, 9> texts;
    for (int i = 0; i < 9; ++i) texts[size_t(i)] = ToWString(args[i], isWide != 0);
    // The work files (the pre-conversion copy, the converter's workdir) go
    // beside argument 3; when that is the presentation's own folder, a
    // private folder of this run takes them, so the author's files stay
    // untouched.
    const std::u16string work = FolderOf(texts[2]);
    if (work.empty() || SamePath(work, FolderOf(texts[3])) || !FolderExists(work)) {
      if (!CreateWorkFolder(u"Publish")) return 0;
      privateWork = GetWorkFolder();
    } else {
      SetWorkFolder(work);
    }
    int result = 0;
    {
      DPublishDialog dialog(std::move(texts), {a10, a11, a12}, unattended, nullptr);
      result = int(dialog.DoModal());
      if (result == 1)
        dialog.Publish();
      else
        ReportEnd(PublishReport::End::kCancelled, u"The Publish dialog was cancelled.");
    }
    if (!privateWork.empty()) RemoveFolder(privateWork, true);
    return result;
  } catch (const std::exception& e) {
    StoppedByAnError(Utf8ToWide(e.what()));
  } catch (...) {
    StoppedByAnError(u"");
  }
  if (!privateWork.empty()) RemoveFolder(privateWork, true);
  return 0;
}

/*
 * Builds the broken-link question in code and hands the answer back through public fields. The
 * caller fills captionText and linkText, runs the dialog, then reads choice and, after a browse,
 * newPath. Each handler sets choice before it calls EndDialog, because Ignore, Ignore All and
 * Browse end with the same kIdOk and only choice tells them apart.
 */
#include "staging/DBrokenLinkDialog.h"

#include "platform/ui/Metrics.h"
#include "platform/ui/Pickers.h"
#include "staging/StagingResources.h"

namespace ui = platform::ui;

namespace {

// Dialog units to pixels.
ui::Rect Units(int x, int y, int w, int h) {
  const ui::Metrics& m = ui::GetMetrics();
  // Both edges are scaled, not the width and height, since the rectangle holds right and bottom.
  // With bases 8 and 16, Units(50, 85, 50, 14) gives left 100, top 170, right 200, bottom 198.
  return {x * m.dialogBaseX / 4, y * m.dialogBaseY / 8, (x + w) * m.dialogBaseX / 4,
          (y + h) * m.dialogBaseY / 8};
}

}  // namespace

DBrokenLinkDialog::DBrokenLinkDialog() : DDialog(kBrokenLinkDialogId, nullptr) {
  const ui::Metrics& m = ui::GetMetrics();
  SetWindowRect({0, 0, 268 * m.dialogBaseX / 4, 106 * m.dialogBaseY / 8});
  SetText(u"Broken Links Found");
  AddButton(kBrokenLinkBrowseId, u"&Browse...", true).SetBounds(Units(50, 85, 50, 14));
  AddButton(kBrokenLinkIgnoreId, u"&Ignore").SetBounds(Units(104, 85, 50, 14));
  AddButton(kBrokenLinkIgnoreAllId, u"Ignore &All").SetBounds(Units(158, 85, 50, 14));
  AddButton(ui::kIdCancel, u"&Cancel").SetBounds(Units(211, 85, 50, 14));
  AddStatic(-1, u"A broken link to an external file has been found:").SetBounds(Units(52, 10, 209, 9));
  AddStatic(kBrokenLinkTextId, u"").SetBounds(Units(56, 30, 196, 18));
  AddStatic(
      -1,
      u"You can browse for the new location of this file or ignore this or any other broken link. You may "
      u"also cancel the entire publish process.")
      .SetBounds(Units(50, 56, 211, 23));
  On(kBrokenLinkIgnoreId, ui::Code::kClicked, [this](const ui::Notification&) {
    choice = kIgnore;
    EndDialog(ui::kIdOk);
  });
  On(kBrokenLinkIgnoreAllId, ui::Code::kClicked, [this](const ui::Notification&) {
    choice = kIgnoreAll;
    EndDialog(ui::kIdOk);
  });
  On(kBrokenLinkBrowseId, ui::Code::kClicked, [this](const ui::Notification&) { Browse(); });
}

bool DBrokenLinkDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  // The texts are set here and not in the constructor, because the caller assigns the fields after
  // construction.
  SetCaption(captionText);
  largeIcon = int(kStagingIconId);
  SetItemText(kBrokenLinkTextId, linkText);
  return true;
}

void DBrokenLinkDialog::OnCancel() {
  choice = kCancel;
  EndDialog(ui::kIdCancel);
}

void DBrokenLinkDialog::Browse() {
  ui::FilePickerRequest request;
  request.title = u"Select new linked object...";
  request.filters = {{u"All Files", u"*.*"}};
  request.pathMustExist = request.fileMustExist = true;
  request.owner = this;
  request.bufferChars = 260;
  ui::FilePickerResult result = ui::ShowFilePicker(request);
  // Leaving the file dialog without a file keeps this one open.
  if (result.status != ui::PickerStatus::kOk || result.paths.empty()) return;
  // One file is used even if the picker returns several, and newPath is stored before the dialog
  // ends.
  newPath = result.paths.front();
  choice = kBrowse;
  EndDialog(ui::kIdOk);
}

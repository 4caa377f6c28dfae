/*
 * Decides whether a command may go on with the current presentation and, if not, asks the user to
 * save it. EnsureSaved reads the folder, name and saved state, derives which buttons make sense,
 * and runs SavePromptDlg with that mask. The dialog's handlers leave their answer in choice, which
 * RunModal returns. Save or Save As then goes to the controller, and a failure is shown before the
 * command is refused.
 */
#include "core/SavePrompt.h"

#include "core/Addin.h"
#include "core/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Metrics.h"
#include "shared/FilePickers.h"
#include "shared/PPTController.h"

namespace core {

namespace com = platform::com;
namespace ui = platform::ui;

SavePromptDlg::SavePromptDlg() : DDialog(kSavePromptDialogId, nullptr) {
  SetText(u"Save");
  const ui::Metrics& m = ui::GetMetrics();
  // Dialog units to pixels, multiplied before dividing to keep the fraction: with a base of 7, 186
  // * 7 / 4 is 325, while 7 / 4 first would leave 186.
  SetWindowRect({0, 0, 186 * m.dialogBaseX / 4, 62 * m.dialogBaseY / 8});
  CenterOver({0, 0, m.screenWidth, m.screenHeight});
  AddStatic(kSavePromptText1, u"Presentation must be saved first.");
  AddStatic(kSavePromptText2, u"Would you like to Save and Continue?");
  AddButton(kSavePromptSaveAs, u"Save &As").Enable(false);
  AddButton(kSavePromptSave, u"&Save", true);
  AddButton(kSavePromptCancel, u"&Cancel");
  On(kSavePromptSaveAs, ui::Code::kClicked, [this](const ui::Notification&) {
    choice = kSaveAs;
    EndDialog(kSavePromptSaveAs);
  });
  On(kSavePromptSave, ui::Code::kClicked, [this](const ui::Notification&) {
    choice = kSave;
    EndDialog(kSavePromptSave);
  });
  On(kSavePromptCancel, ui::Code::kClicked, [this](const ui::Notification&) { OnCancel(); });
}

// Clears the answer of an earlier run, since EnsureSaved shows the same object again after a
// cancelled picker.
int SavePromptDlg::RunModal() {
  choice = kCancel;
  DoModal();
  return choice;
}

bool SavePromptDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = int(kIconId);
  // Both go off before the mask turns them on, so the state depends on buttonMask alone and not on
  // the constructor or an earlier run.
  EnableItem(kSavePromptSaveAs, false);
  EnableItem(kSavePromptSave, false);
  if (buttonMask & kMaskSaveAs) EnableItem(kSavePromptSaveAs, true);
  if (buttonMask & kMaskSave) EnableItem(kSavePromptSave, true);
  return true;
}

void SavePromptDlg::OnCancel() {
  choice = kCancel;
  EndDialog(ui::kIdCancel);
}

// The s suffix keeps the length of the literal; built from a plain pointer, the string would end
// at the first embedded NUL.
std::u16string SaveAsFilters(double version) {
  using namespace std::string_literals;
  if (version >= 12)
    return u"PowerPoint Presentation (*.pptx)\0*.pptx\0"
           u"PowerPoint 97-2003 Presentation (*.ppt)\0*.ppt\0"
           u"All Files (*.*)\0*.*\0\0"s;
  return u"PowerPoint Presentation (*.ppt)\0*.ppt\0All Files (*.*)\0*.*\0\0"s;
}

namespace {

// Always answers false, so callers can write "saved || SaveFailed(reason)". The left side runs
// first and has filled the error by the time the reason is read.
bool SaveFailed(const std::u16string& reason) {
  std::u16string text = u"The presentation could not be saved.";
  if (!reason.empty()) text += u"\n\n" + reason;
  ShowCoreMessage(text, ui::kMbOk | ui::kMbIconHand);
  return false;
}

}  // namespace

bool EnsureSaved(int mode) {
  ModuleScope scope;
  PPTController* c = TheController();
  if (!c) return false;
  std::u16string folder, name;
  bool unsaved = false;
  try {
    folder = c->GetPresentationFolder();
    name = c->GetPresentationName();
    // No readable number counts as unsaved, as 0 does.
    unsaved = com::GetId(c->GetPresentation(), 2027).ToLong().value_or(0) == 0;
  } catch (const com::ComError&) {
    // No presentation to save: the command cannot go on.
    return false;
  }
  const bool neverSaved = folder.empty();
  // Without a file the mask is 2, Save As alone, as there is nothing to save in place. With a file
  // and changes it is 1 | 2 = 3.
  int mask = neverSaved ? SavePromptDlg::kMaskSaveAs : 0;
  if (unsaved) mask |= (neverSaved ? 0 : SavePromptDlg::kMaskSave) | SavePromptDlg::kMaskSaveAs;
  // Mode 1 lets a presentation with a file pass despite its changes.
  const bool ask = mode == 0 ? neverSaved || unsaved : neverSaved;
  if (!ask) return true;

  SavePromptDlg prompt;
  // A cancelled picker is the one way round again; the other answers return.
  for (;;) {
    prompt.buttonMask = mask;
    switch (prompt.RunModal()) {
      case SavePromptDlg::kCancel:
        return false;
      case SavePromptDlg::kSave: {
        com::ErrorInfo e;
        return c->SavePresentation(&e) || SaveFailed(e.description);
      }
      case SavePromptDlg::kSaveAs: {
        // Stays 0 when the version cannot be read, which selects the .ppt filters.
        double version = 0;
        try {
          version = c->GetVersionNumber();
        } catch (const com::ComError&) {}
        std::u16string path = ShowFileDialog(1, u"Save File As...", folder, name, SaveAsFilters(version),
                                             kOfnHideReadOnly | kOfnPathMustExist | kOfnExplorer, nullptr);
        if (path.empty()) continue;  // the picker was cancelled: ask again
        com::ErrorInfo e;
        return c->SaveAsWithAssets(path, 1, 1, 0, 0, &e) || SaveFailed(e.description);
      }
      default:
        return true;
    }
  }
}

bool EnsureSavedAndUnchanged() { return EnsureSaved(0); }
bool EnsureSavedToFile() { return EnsureSaved(1); }

}  // namespace core

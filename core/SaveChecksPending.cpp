// Interim save checks until the save prompt with its Save As picker is
// merged: the same questions with the prompt's Save and Cancel.
#include "core/Addin.h"
#include "core/Commands.h"
#include "platform/ui/UiTypes.h"
#include "shared/DDialog.h"
#include "shared/PPTController.h"

namespace core {

namespace {

// Answers true when the command may go on. Mode 0 asks about a missing file or changes, mode 1
// about a missing file alone.
bool EnsureSavedInterim(int mode) {
  PPTController* c = TheController();
  if (!c) return false;
  bool neverSaved = c->GetPresentationFolder().empty();
  // A property without a number counts as 0, hence as changed, so doubt leads to the question.
  bool changed = platform::com::GetId(c->GetPresentation(), 2027).ToLong().value_or(0) == 0;
  if (!(neverSaved || (mode == 0 && changed))) return true;
  DDialog prompt(232, nullptr);
  prompt.SetName(u"Save");
  prompt.SetText(u"Save");
  prompt.AddStatic(-1, u"Presentation must be saved first.");
  prompt.AddStatic(-2, u"Would you like to Save and Continue?");
  prompt.AddButton(11, u"Save &As").Enable(false);
  prompt.AddButton(237, u"&Save", true).Enable(!neverSaved);
  prompt.AddButton(238, u"&Cancel");
  // Stays 0 unless Save is clicked, so closing the prompt by another way counts as cancelling.
  int choice = 0;
  prompt.On(237, platform::ui::Code::kClicked, [&](const platform::ui::Notification&) {
    choice = 1;
    prompt.EndDialog(platform::ui::kIdOk);
  });
  prompt.On(238, platform::ui::Code::kClicked,
            [&](const platform::ui::Notification&) { prompt.EndDialog(platform::ui::kIdCancel); });
  prompt.DoModal();
  if (choice != 1) return false;
  return c->SavePresentation();
}

}  // namespace

// core/SavePrompt.cpp defines these same two names in the same namespace, so a program can link
// just one of the two files.
bool EnsureSavedAndUnchanged() { return EnsureSavedInterim(0); }
bool EnsureSavedToFile() { return EnsureSavedInterim(1); }

}  // namespace core

// The save check of the commands that need the presentation saved, and the
// small "Save" prompt (dialog 232) it shows: Save, Save As (through the
// "Save File As..." picker, the assets folder following the new name) or
// Cancel.
#pragma once

#include <string>

#include "shared/DDialog.h"

namespace core {

inline constexpr unsigned kSavePromptDialogId = 232;
inline constexpr int kSavePromptSaveAs = 11;
inline constexpr int kSavePromptSave = 237;
inline constexpr int kSavePromptCancel = 238;
inline constexpr int kSavePromptText1 = 1000;
inline constexpr int kSavePromptText2 = 1001;

class SavePromptDlg : public DDialog {
public:
  // Choices.
  static constexpr int kCancel = 0, kSave = 1, kSaveAs = 2;
  // Mask bits: 1 enables Save, 2 Save As.
  static constexpr int kMaskSave = 1, kMaskSaveAs = 2;

  SavePromptDlg();
  // Runs the dialog with the mask the caller set; answers the choice.
  int RunModal();
  bool OnInitDialog() override;
  void OnCancel() override;

  int choice = kCancel;
  int buttonMask = 0;
};

// The "Save File As..." picker's filters (description and pattern pairs,
// NUL separated) for a PowerPoint version.
std::u16string SaveAsFilters(double version);

// True when the command may go on. Mode 0 asks when the presentation was
// never saved to a file or has unsaved changes; mode 1 only when it was
// never saved. Save saves in place; Save As saves under the name picked,
// the assets folder following; a cancelled picker shows the prompt again.
// A save that fails shows its reason and answers false.
bool EnsureSaved(int mode);
bool EnsureSavedAndUnchanged();  // EnsureSaved(0)
bool EnsureSavedToFile();        // EnsureSaved(1)

}  // namespace core

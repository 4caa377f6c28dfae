// The wizard's file-list page. Image mode: one row per chosen picture, in
// the order the new slides will be made. Audio mode: one row per slide of
// the presentation, filled with the chosen sound files one after another,
// extra "<No Slide>" rows for files beyond the last slide; moving a file
// moves it to another slide. A row holds a file exactly when its icon is
// the file-assigned icon.
#pragma once

#include <string>
#include <vector>

#include "shared/DWizardPage.h"
#include "shared/PPTController.h"

class DImportWizard;
class ImportListView;

class DImportFilesPage : public DWizardPage {
public:
  DImportFilesPage(DImportWizard* wizard, int mode);
  ~DImportFilesPage() override;

  unsigned GetTemplateId() const override;
  bool OnInitDialog() override;
  bool OnQueryCancel() override;
  int OnWizardBack() override;
  int OnWizardNext() override;
  virtual void AddFile(const std::u16string& path);

  void OnBrowse();
  void OnMoveUp();
  void OnMoveDown();
  void OnRemove();
  void OnOpenItem();
  void UpdateControls();
  // Image mode: the rows become the wizard's row list.
  void SaveRows();
  // Audio mode's Finish: 1 when the import ran, 0 when the author declined.
  int ImportAudio();

  ImportListView& List() const { return *list_; }
  int FileCount() const { return fileCount_; }
  int SlideCount() const { return slideCount_; }
  // Image-list positions of the three row icons.
  int NoFileIcon() const { return iconNoFile_; }
  int HasAudioIcon() const { return iconHasAudio_; }
  int FileIcon() const { return iconFile_; }
  PPTController& Controller() { return controller_; }
  // The tooltip of the page's buttons.
  static std::u16string Tooltip(int id);

private:
  bool HasFile(int row) const;
  bool SlideHasAudio(long slide);
  int FillSlideRows();
  void RestoreRows();
  void SetRowIcon(int row, int icon);
  int FindFreeRow() const;
  void SwapRows(int a, int b);
  void AddSortedFiles(const std::u16string& answer);

  int mode_;
  PPTController controller_;
  ImportListView* list_ = nullptr;
  int fileCount_ = 0;
  int slideCount_ = 0;
  int iconNoFile_ = 0, iconHasAudio_ = 1, iconFile_ = 2;
  bool built_ = false;
};

// The text after the last "\" or "/" (the whole text without either).
std::u16string GetFileNamePart(const std::u16string& path);
// The name cut at its last "."; a dot that is the first character is no
// extension.
std::u16string StripExtension(const std::u16string& name);

// The media import wizard: in audio mode one page that matches sound files
// to the slides and imports them at Finish; in image mode the file-list
// page, then the image page, whose Finish adds one slide per picture.
// Nothing is kept between runs.
#pragma once

#include "shared/DWizardDialog.h"

class DImportFilesPage;
class DImportImagePage;

class DImportWizard : public DWizardDialog {
public:
  explicit DImportWizard(platform::ui::Window* parent = nullptr);
  ~DImportWizard() override;

  void SetMode(int mode) { mode_ = mode; }
  int GetMode() const { return mode_; }

  bool OnInitDialog() override;
  void UpdateButtons() override;
  void OnCancel() override;
  void OnHelp();

  DImportFilesPage* FilesPage() const { return files_; }
  DImportImagePage* ImagePage() const { return image_; }

  // Mouse input over the wizard reaches the image page's preview.
  void OnMouseMove(platform::ui::Point client) override;
  void OnLButtonDown(platform::ui::Point client) override;
  void OnLButtonUp(platform::ui::Point client) override;

private:
  bool PreviewShown() const;
  platform::ui::Point ToPage(platform::ui::Point client) const;
  int mode_ = 0;
  bool leftDown_ = false;
  DImportFilesPage* files_ = nullptr;
  DImportImagePage* image_ = nullptr;
};

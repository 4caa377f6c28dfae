// The wizard's image page: a slide-title prefix and the four margins (in
// points) of the box each picture is fitted into, or the whole slide; the
// preview shows the box and lets it be dragged. Finish appends one
// title-only slide per row handed on by the file-list page.
#pragma once

#include <array>
#include <string>

#include "shared/DWizardPage.h"
#include "shared/PPTController.h"

class DImportWizard;
class DMarginPreview;

class DImportImagePage : public DWizardPage {
public:
  explicit DImportImagePage(DImportWizard* wizard);
  ~DImportImagePage() override;

  unsigned GetTemplateId() const override;
  bool OnInitDialog() override;
  bool OnQueryCancel() override;
  int OnWizardBack() override { return 1; }
  int OnWizardNext() override { return ImportImages(); }

  void OnFitToSlide();
  void OnLeftChanged();
  void OnRightChanged();
  void OnTopChanged();
  void OnBottomChanged();
  // Finish: 1 when every picture was placed (the wizard closes); 0 when a
  // picture could not be placed (the author was told; the wizard stays).
  int ImportImages();
  // One new last slide with the title and the picture fitted into the box
  // and centred there. A failure (the automation error) leaves no new
  // slide behind and reaches the caller.
  void AddImageSlide(const std::u16string& title, const std::u16string& path, float left, float top,
                     float boxWidth, float boxHeight);

  // Mouse input in page coordinates, from the wizard.
  void PreviewMouseMove(platform::ui::Point page, bool leftDown);
  void PreviewButtonDown(platform::ui::Point page);

  DMarginPreview& Preview() const { return *preview_; }
  float SlideWidth() const { return slideWidth_; }
  float SlideHeight() const { return slideHeight_; }
  PPTController& Controller() { return controller_; }

private:
  void MarginChanged(int edit, int opposite, float dimension, int spin, int oppositeSpin);
  void SetEdit(int id, int value);
  void SpinMoved(int spin, int edit);

  PPTController controller_;
  DMarginPreview* preview_ = nullptr;
  float slideWidth_ = 720, slideHeight_ = 540;
  bool guard_ = false;
  std::array<std::u16string, 4> saved_;  // top, bottom, left, right
};

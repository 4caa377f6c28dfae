// The configure, preview and properties pages of the interaction wizard,
// and the small child dialog that plays the interaction on the properties
// page.
#pragma once

#include <memory>

#include "interact/FlashControlSite.h"
#include "shared/DDialog.h"
#include "shared/DWizardPage.h"

class DInteractionWizard;
class SmartObjectInfo;

// Runs the interaction's configuration movie; an interaction that brings
// its own navigation runs in the Flash host dialog instead and the page
// steps the wizard on (or cancels it) by itself.
class DConfigureInteractionPage : public DWizardPage {
public:
  static constexpr unsigned kTemplate = 3010;
  static constexpr int kFlashId = 3091;
  static constexpr int kPollTimer = 2001;

  explicit DConfigureInteractionPage(DInteractionWizard* wizard);
  unsigned GetTemplateId() const override { return kTemplate; }
  bool OnInitDialog() override;
  int OnWizardNext() override;
  int OnWizardBack() override;
  void OnTimer(int id) override;
  void OnFSCommand(const std::u16string& command, const std::u16string& args);
  CShockwaveFlash& Flash() { return site_.Flash(); }
  bool IsLoaded() const { return loaded_; }

private:
  void TakeMovieData();
  DInteractionWizard* wizard_;
  FlashControlSite site_;
  bool loaded_ = false;
};

// Plays the interaction as it will run on the slide; no bridge.
class DPreviewInteractionPage : public DWizardPage {
public:
  static constexpr unsigned kTemplate = 3023;
  static constexpr int kFlashId = 3092;

  explicit DPreviewInteractionPage(DInteractionWizard* wizard);
  unsigned GetTemplateId() const override { return kTemplate; }
  bool OnInitDialog() override;
  CShockwaveFlash& Flash() { return site_.Flash(); }

private:
  DInteractionWizard* wizard_;
  FlashControlSite site_;
};

// The playing movie on the properties page.
class DFlashChildDialog : public DDialog {
public:
  static constexpr unsigned kTemplate = 3018;
  static constexpr int kFlashId = 3090;
  explicit DFlashChildDialog(platform::ui::Window* parent);
  bool OnInitDialog() override;
  void OnSize(int width, int height) override;
  CShockwaveFlash& Flash() { return site_.Flash(); }
  FlashControlSite& Site() { return site_; }

private:
  FlashControlSite site_;
  bool ready_ = false;
};

// Required, score and automatic advance of the interaction (or, in
// Flash-movie mode, of the movie); its forward step is the wizard's Finish.
class DInteractionPropertiesPage : public DWizardPage {
public:
  static constexpr unsigned kTemplate = 3024;
  static constexpr int kTitleId = 3086, kPromptId = 3085, kRequiredId = 3081, kScoredId = 3082,
                       kAdvanceGroupId = 3099, kAutoId = 3083, kSecondsId = 1003, kSpinId = 1012,
                       kSecondsLabelId = 3087, kCaptionId = 3098, kMovieAreaId = 3084;
  static constexpr int kSpinMax = 20863;

  explicit DInteractionPropertiesPage(DInteractionWizard* wizard);
  ~DInteractionPropertiesPage() override;
  void SetFlashMovieMode(bool on) { flashMovieMode_ = on; }
  unsigned GetTemplateId() const override { return kTemplate; }
  bool OnInitDialog() override;
  int OnWizardBack() override;
  int OnWizardNext() override;
  DFlashChildDialog* Child() const { return child_.get(); }

private:
  void TakeControls();
  void EnableSeconds(bool on);
  void OnRequired();
  DInteractionWizard* wizard_;
  std::unique_ptr<DFlashChildDialog> child_;
  bool flashMovieMode_ = false;
  bool moved_ = false;
};

extern const char16_t kManualTransitionText[];       // string 11
extern const char16_t kFlashManualTransitionText[];  // string 12

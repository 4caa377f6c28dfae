// The wizard "Interactions": choose, configure, preview and place an
// interaction, or set the properties of a Flash movie. Its shared data is
// one smart-object record that the command flow fills before it runs; the
// mode decides its pages:
//   0 browse: Select an Interaction, configure, preview (off), properties
//   1 edit, 2 insert without the builder's own window: configure, preview, properties
//   3 new and 4 existing interaction after its own movie ran: properties
//   5 Flash movie: properties in Flash-movie mode, titled "Flash Movie"
// Any other mode behaves as mode 0. Finish (the properties page) places or
// replaces the shape.
#pragma once

#include <memory>

#include "platform/com/Dispatch.h"
#include "shared/DWizardDialog.h"

class SmartObjectInfo;
class DSelectInteractionPage;
class DConfigureInteractionPage;
class DPreviewInteractionPage;
class DInteractionPropertiesPage;

class DInteractionWizard : public DWizardDialog {
public:
  static constexpr unsigned kTemplate = 3019;
  static constexpr int kNextId = 3004, kCancelId = 3077, kHelpId = 3, kPreviewId = 3006, kPreviousId = 3005,
                       kBoundsId = 3076;

  explicit DInteractionWizard(platform::ui::Window* parent);
  ~DInteractionWizard() override;

  void SetMode(int mode) { mode_ = mode; }
  int GetMode() const { return mode_; }
  SmartObjectInfo& Record() { return *static_cast<SmartObjectInfo*>(GetSharedData()); }
  bool IsPreviewing() const { return previewing_; }

  bool OnInitDialog() override;
  void UpdateButtons() override;
  void TogglePreview();
  void OnHelp();

  DConfigureInteractionPage* ConfigurePage() const { return configure_; }
  DInteractionPropertiesPage* PropertiesPage() const { return properties_; }
  DSelectInteractionPage* SelectPage() const { return select_; }

  // The shape the wizard edits or that its Finish placed; Finish replaces
  // it while it is a smart object.
  platform::com::DispatchPtr targetShape;

private:
  void ApplyModeDefaults();
  int EffectiveMode() const { return mode_ >= 0 && mode_ <= 5 ? mode_ : 0; }
  std::unique_ptr<SmartObjectInfo> record_;
  int mode_ = 0;
  DSelectInteractionPage* select_ = nullptr;
  DConfigureInteractionPage* configure_ = nullptr;
  DPreviewInteractionPage* preview_ = nullptr;
  DInteractionPropertiesPage* properties_ = nullptr;
  bool previewing_ = false;
};

#pragma once
// The base dialog of every dialog of the suite: the toolkit's dialog with
// the suite's visual style applied once per process. Under the Office 2007
// look each dialog gets a frame-look helper that draws its caption and runs
// the caption buttons; non-client and mouse input passes through it first.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shared/DFrameImpl.h"

class DDialog : public platform::ui::Dialog {
public:
  DDialog();
  DDialog(unsigned templateId, platform::ui::Window* parent);
  ~DDialog() override;

  unsigned TemplateId() const { return templateId_; }
  bool OnInitDialog() override;
  virtual void UpdateFrame();
  virtual void SetCaption(const std::u16string& text);
  DFrameImpl* FrameImpl() const { return frameImpl_.get(); }

  // Set before the window is created.
  int frameLookEnabled = 1;
  int addSystemMenu = 0;

  int OnNcHitTest(platform::ui::Point screen) override;
  bool OnNcPaint() override;
  bool OnNcActivate(bool active) override;
  void OnNcMouseMove(int hit, platform::ui::Point screen) override;
  void OnMouseMove(platform::ui::Point client) override;
  void OnLButtonDown(platform::ui::Point client) override;
  void OnLButtonUp(platform::ui::Point client) override;
  void OnSize(int width, int height) override;

private:
  unsigned templateId_ = 0;
  std::unique_ptr<DFrameImpl> frameImpl_;
};

// Chooses and prepares the visual manager, once per process.
void InitVisualStyle();
// The module holding the Office 2007 style resources (the publishing
// library), loading it on first use; null when it cannot be loaded.
const platform::ui::Module* GetStyleResourceModule();
bool IsOffice2007Style();
std::u16string GetWindowClassName(const platform::ui::Window* window);

// Set by the library that carries the style resources itself, so that they
// are taken from it instead of loading the publishing library again.
void SetStyleResourcesInModule(const platform::ui::Module* module);

// How the style library is loaded: returns its resource module or null.
using StyleModuleLoader = std::function<const platform::ui::Module*()>;
void SetStyleModuleLoader(StyleModuleLoader loader);  // null: the built-in loader
// Tests: forget the process-wide style state.
void ResetVisualStyleForTesting();

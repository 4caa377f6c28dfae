// The base of a wizard's pages: a child dialog of its own template shown
// inside the wizard's page area. The window is made the first time the
// page is shown and afterwards only hidden and shown again, running its
// initialisation each time it is shown, so a page's data survives moving
// back and forth.
#pragma once

#include <string>

#include "shared/DDialog.h"

class DWizardDialog;

class DWizardPage : public DDialog {
public:
  DWizardPage(unsigned templateId, platform::ui::Window* parent);
  ~DWizardPage() override;

  virtual unsigned GetTemplateId() const = 0;
  // Remembers the wizard; runs the initialisation again when the window
  // exists, otherwise creates it as a child of the wizard; then moves it to
  // the rectangle (wizard client coordinates) and shows it.
  virtual void ShowInFrame(DWizardDialog* wizard, const platform::ui::Rect& rect);
  virtual void HidePage();
  virtual std::u16string GetPageTitle() { return u""; }
  virtual bool OnQueryCancel() { return true; }
  // 1: the wizard may go back (forward, finish) from this page.
  virtual int OnWizardBack() { return 1; }
  virtual int OnWizardNext() { return 1; }
  virtual void SetPageEnabled(bool on) { enabled_ = on; }
  virtual bool IsPageEnabled() const { return enabled_; }

  // Destroys the window; the next ShowInFrame creates it again.
  void DestroyWindow();
  bool IsPageCreated() const { return created_; }
  DWizardDialog* Wizard() const { return wizard_; }
  // A cancel inside the page (Escape) cancels the wizard.
  void OnCancel() override;

private:
  DWizardDialog* wizard_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
};

#include "shared/DWizardPage.h"

#include "shared/DWizardDialog.h"

DWizardPage::DWizardPage(unsigned templateId, platform::ui::Window* parent) : DDialog(templateId, parent) {}

DWizardPage::~DWizardPage() {
  if (wizard_) wizard_->RemoveChild(this);
}

void DWizardPage::ShowInFrame(DWizardDialog* wizard, const platform::ui::Rect& rect) {
  wizard_ = wizard;
  if (created_) {
    OnInitDialog();
  } else {
    SetParent(wizard);
    if (wizard) wizard->AddChild(this);
    created_ = true;
    Create();
  }
  SetWindowRect(rect);
  // The initialisation may have moved the wizard on (a page that steps
  // forward by itself): then this page stays hidden.
  Show(!wizard || wizard->CurrentPage() == this);
}

void DWizardPage::HidePage() {
  if (created_) Show(false);
}

void DWizardPage::DestroyWindow() {
  created_ = false;
  if (wizard_) wizard_->RemoveChild(this);
  Destroy();
}

void DWizardPage::OnCancel() {
  if (wizard_)
    wizard_->CancelFromPage();
  else
    DDialog::OnCancel();
}

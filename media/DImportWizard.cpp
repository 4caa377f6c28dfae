/*
 * Builds the wizard's frame, adds the pages its mode calls for and passes mouse input on to the
 * image page. The mode is read when the dialog initialises, so SetMode has to come before that.
 * Rows handed over between the pages sit in the wizard's shared data; they are taken back when a
 * cancel ends the wizard and again on destruction, so an abandoned import does not leak them.
 */
#include "media/DImportWizard.h"

#include "media/DImportFilesPage.h"
#include "media/DImportImagePage.h"
#include "media/ImportRowList.h"
#include "media/MediaApp.h"
#include "media/MediaResources.h"
#include "shared/AppHelpers.h"

namespace ui = platform::ui;

namespace {

constexpr int kHelpImportAudio = 9, kHelpImportImages = 10;

}  // namespace

DImportWizard::DImportWizard(ui::Window* parent) : DWizardDialog(kImportWizardTemplate, parent) {
  SetName(u"DImportWizard");
  SetText(u"Vandrelite Fenwright ");
  // 394 * 3 / 2 is 591 and 228 * 3 / 2 + 30 is 372, so the window covers x 80 to 671 and y 60 to
  // 432.
  SetWindowRect({80, 60, 80 + 394 * 3 / 2, 60 + 228 * 3 / 2 + 30});
  AddButton(kWizardNextId, u"&Next", true).SetBounds(DialogUnits(284, 210, 50, 14));
  AddButton(kWizardCancelId, u"&Cancel").SetBounds(DialogUnits(340, 210, 50, 14));
  AddButton(kWizardHelpId, u"&Help").SetBounds(DialogUnits(4, 210, 50, 14));
  AddButton(kWizardPreviousId, u"&Previous").SetBounds(DialogUnits(228, 210, 50, 14));
  auto& bounds = AddStatic(kWizardBoundsId, u"");
  bounds.SetBounds(DialogUnits(4, 7, 386, 193));
  bounds.Show(false);
  SetFrameControls(kWizardBoundsId, kWizardPreviousId, kWizardNextId);
  On(kWizardNextId, ui::Code::kClicked, [this](const auto&) { GoNext(); });
  On(kWizardPreviousId, ui::Code::kClicked, [this](const auto&) { GoPrevious(); });
  On(kWizardCancelId, ui::Code::kClicked, [this](const auto&) { OnCancelCommand(); });
  On(kWizardHelpId, ui::Code::kClicked, [this](const auto&) { OnHelp(); });
}

DImportWizard::~DImportWizard() {
  // A row list still stored goes with the wizard.
  TakeImportRows(*this);
}

bool DImportWizard::OnInitDialog() {
  // Called for its side effect: the first call registers the module's strings.
  MediaApp();
  DWizardDialog::OnInitDialog();
  smallIcon = kMediaAppIcon;
  AddPage(files_ = new DImportFilesPage(this, mode_));
  std::u16string title = MediaString(mode_ == kImportImages ? kStrImportImages : kStrImportAudio);
  // In audio mode image_ stays null, which is what PreviewShown tests first.
  if (mode_ == kImportImages) AddPage(image_ = new DImportImagePage(this));
  SetCaption(title);
  StartWizard();
  return true;
}

void DImportWizard::UpdateButtons() {
  // The base goes first so that the page's own update has the last word on the buttons.
  DWizardDialog::UpdateButtons();
  // The file-list page decides whether Next is open.
  if (IsInitialised() && files_ && CurrentPage() == files_ && files_->IsCreated()) files_->UpdateControls();
}

void DImportWizard::OnCancel() {
  DWizardDialog::OnCancel();
  // While the wizard stays open the image page still needs the rows, so they are freed only once
  // it has ended.
  if (IsEnded()) TakeImportRows(*this);
}

void DImportWizard::OnHelp() {
  OpenHelpTopicByIndex(mode_ == kImportImages ? kHelpImportImages : kHelpImportAudio);
}

bool DImportWizard::PreviewShown() const { return image_ && CurrentPage() == image_ && image_->IsVisible(); }

ui::Point DImportWizard::ToPage(ui::Point client) const {
  ui::Rect page = PageRect();
  return {client.x - page.left, client.y - page.top};
}

void DImportWizard::OnMouseMove(ui::Point client) {
  DWizardDialog::OnMouseMove(client);
  if (PreviewShown()) image_->PreviewMouseMove(ToPage(client), leftDown_);
}

void DImportWizard::OnLButtonDown(ui::Point client) {
  DWizardDialog::OnLButtonDown(client);
  // Remembered here because OnMouseMove receives only a point and no button state.
  leftDown_ = true;
  if (PreviewShown()) image_->PreviewButtonDown(ToPage(client));
}

void DImportWizard::OnLButtonUp(ui::Point client) {
  DWizardDialog::OnLButtonUp(client);
  leftDown_ = false;
}

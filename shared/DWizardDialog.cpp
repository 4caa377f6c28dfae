/*
 * Moves through an owned list of pages, with current_ as the one shared position. Going next or
 * back asks the current page first, hides it, then shows the nearest enabled page in that
 * direction. Button updates do nothing until OnInitDialog has succeeded, so StartWizard belongs
 * after it and after the pages are added.
 */
#include "shared/DWizardDialog.h"

#include "platform/ui/Control.h"

DWizardDialog::DWizardDialog(unsigned templateId, platform::ui::Window* parent)
    : DDialog(templateId, parent) {}

DWizardDialog::~DWizardDialog() {
  // Page windows are destroyed while their page objects still exist; clearing the list then frees
  // the objects.
  for (auto& page : pages_)
    if (page->IsPageCreated()) page->DestroyWindow();
  pages_.clear();
}

void DWizardDialog::SetFrameControls(int boundsId, int previousId, int nextId) {
  boundsId_ = boundsId;
  previousId_ = previousId;
  nextId_ = nextId;
}

DWizardPage* DWizardDialog::PageAt(int index) const {
  return InList(index) ? pages_[size_t(index)].get() : nullptr;
}

platform::ui::Rect DWizardDialog::PageRect() const {
  const platform::ui::Control* bounds = Find(boundsId_);
  return bounds ? bounds->Bounds() : platform::ui::Rect{};
}

bool DWizardDialog::OnInitDialog() {
  initialised_ = DDialog::OnInitDialog();
  return initialised_;
}

void DWizardDialog::ShowPage(int index) {
  current_ = index;
  pages_[size_t(index)]->ShowInFrame(this, PageRect());
}

void DWizardDialog::StartWizard() {
  if (InList(current_)) {
    for (int i = current_; i < PageCount(); ++i)
      if (pages_[size_t(i)]->IsPageEnabled()) {
        ShowPage(i);
        break;
      }
  }
  UpdateButtons();
}

void DWizardDialog::AddPage(DWizardPage* page) {
  pages_.emplace_back(page);
  UpdateButtons();
}

void DWizardDialog::GoNext() {
  // Without a current page, as in an empty wizard, Next simply finishes.
  if (!InList(current_)) {
    OnOK();
    UpdateButtons();
    return;
  }
  // Any answer other than 1 keeps the page on screen.
  if (pages_[size_t(current_)]->OnWizardNext() != 1) {
    UpdateButtons();
    return;
  }
  // The last page has already run its OnWizardNext here, so its work is done before the dialog
  // closes.
  if (current_ >= PageCount() - 1) {
    OnOK();
    UpdateButtons();
    return;
  }
  pages_[size_t(current_)]->HidePage();
  for (int i = current_ + 1; i < PageCount(); ++i)
    if (pages_[size_t(i)]->IsPageEnabled()) {
      current_ = i;
      EnablePrevious(true);
      EnableNext(true);
      ShowPage(i);
      break;
    }
  UpdateButtons();
}

void DWizardDialog::GoPrevious() {
  if (InList(current_) && pages_[size_t(current_)]->OnWizardBack() != 1) {
    UpdateButtons();
    return;
  }
  if (current_ <= 0) {
    UpdateButtons();
    return;
  }
  if (InList(current_)) pages_[size_t(current_)]->HidePage();
  // Disabled pages are skipped: from page 3 with page 2 disabled, page 1 is shown.
  for (int i = std::min(current_, PageCount()) - 1; i >= 0; --i)
    if (pages_[size_t(i)]->IsPageEnabled()) {
      current_ = i;
      EnablePrevious(true);
      EnableNext(true);
      ShowPage(i);
      break;
    }
  UpdateButtons();
}

void DWizardDialog::UpdateButtons() {
  if (!initialised_) return;
  ShowItem(previousId_, showPrevious_ && PageCount() >= 2);
  EnablePrevious(true);
  EnableNext(true);
}

void DWizardDialog::EnablePrevious(bool on) {
  if (!initialised_) return;
  // Even when asked to enable, the first page keeps Previous disabled.
  EnableItem(previousId_, on && current_ > 0);
}

void DWizardDialog::EnableNext(bool on) {
  if (!initialised_) return;
  EnableItem(nextId_, on);
  // With three pages, indexes 0 and 1 read Next and index 2 reads Finish.
  SetItemText(nextId_, current_ < PageCount() - 1 ? u"&Next" : u"&Finish");
}

void DWizardDialog::OnCancel() {
  if (InList(current_)) {
    // The page can refuse, which leaves the wizard open.
    if (!pages_[size_t(current_)]->OnQueryCancel()) return;
    pages_[size_t(current_)]->HidePage();
  }
  EndDialog(platform::ui::kIdCancel);
}

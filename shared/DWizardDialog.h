// A generic wizard: a modal dialog that shows one page at a time inside
// the rectangle of a hidden page-bounds static, with Previous and Next
// (Finish) buttons. A derived wizard adds its pages in its initialisation,
// routes its buttons to GoNext, GoPrevious and OnCancelCommand and names
// the three controls with SetFrameControls. What a wizard writes on Finish
// is done in its last page's OnWizardNext.
#pragma once

#include <memory>
#include <vector>

#include "shared/DDialog.h"
#include "shared/DWizardPage.h"

class DWizardDialog : public DDialog {
public:
  DWizardDialog(unsigned templateId, platform::ui::Window* parent);
  ~DWizardDialog() override;

  // The page-bounds static, the Previous and the Next button of the template.
  void SetFrameControls(int boundsId, int previousId, int nextId);

  virtual void StartWizard();
  // The wizard owns the page.
  virtual void AddPage(DWizardPage* page);
  virtual void OnCancelCommand() { OnCancel(); }
  virtual void GoPrevious();
  virtual void GoNext();
  virtual void UpdateButtons();
  virtual void CancelFromPage() { OnCancel(); }
  virtual void EnablePrevious(bool on);
  virtual void EnableNext(bool on);
  virtual void* GetSharedData() const { return data_; }
  virtual void SetSharedData(void* data) { data_ = data; }
  virtual void SetShowPrevious(bool on) { showPrevious_ = on; }

  bool OnInitDialog() override;
  void OnCancel() override;

  int CurrentIndex() const { return current_; }
  int PageCount() const { return int(pages_.size()); }
  DWizardPage* PageAt(int index) const;
  DWizardPage* CurrentPage() const { return PageAt(current_); }
  bool IsInitialised() const { return initialised_; }
  // The page rectangle: the bounds static's place in the client area.
  platform::ui::Rect PageRect() const;

protected:
  bool ShowPreviousFlag() const { return showPrevious_; }

private:
  bool InList(int index) const { return index >= 0 && index < PageCount(); }
  void ShowPage(int index);
  std::vector<std::unique_ptr<DWizardPage>> pages_;
  void* data_ = nullptr;
  int boundsId_ = 0, previousId_ = 0, nextId_ = 0;
  int current_ = 0;
  bool showPrevious_ = true;
  bool initialised_ = false;
};

// The wizard frame: which page shows, the Previous and Next buttons, pages
// that refuse to move, and page windows made once and initialised on every
// showing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "shared/DWizardDialog.h"
#include "shared/DWizardPage.h"

namespace {

constexpr int kNext = 10, kPrevious = 11, kBounds = 12;

struct Log {
  std::vector<std::string> events;
};

// A page that logs each initialisation under its name. Its answers to Next, Back and Cancel are
// plain fields, so a test can change them between two calls on the wizard.
class Page : public DWizardPage {
public:
  Page(std::string name, Log& log, bool enabled = true)
      : DWizardPage(100, nullptr), name_(std::move(name)), log_(log) {
    SetPageEnabled(enabled);
  }
  unsigned GetTemplateId() const override { return 100; }
  bool OnInitDialog() override {
    DWizardPage::OnInitDialog();
    log_.events.push_back("init " + name_);
    return true;
  }
  int OnWizardNext() override { return allowNext; }
  int OnWizardBack() override { return allowBack; }
  bool OnQueryCancel() override { return allowCancel; }
  int allowNext = 1, allowBack = 1;
  bool allowCancel = true;

private:
  std::string name_;
  // Held by reference, so the Log must outlive the page; the tests declare it before the pages and
  // the wizard.
  Log& log_;
};

class Wizard : public DWizardDialog {
public:
  explicit Wizard(std::vector<Page*> pages, bool showPrevious = true)
      : DWizardDialog(200, nullptr), pages_(std::move(pages)) {
    AddButton(kNext, u"&Next >", true);
    AddButton(kPrevious, u"< &Previous");
    AddStatic(kBounds, u"").SetBounds({4, 4, 304, 204});
    // The ids go in as bounds, previous, next. All three are ints, so a swapped pair would still
    // compile.
    SetFrameControls(kBounds, kPrevious, kNext);
    SetShowPrevious(showPrevious);
  }
  // The base class initialises first, then the pages are added in list order, and only then does
  // StartWizard choose the page to show. Create ends up here, so the tests can look at the first
  // page right after it.
  bool OnInitDialog() override {
    DWizardDialog::OnInitDialog();
    for (Page* p : pages_) AddPage(p);
    StartWizard();
    return true;
  }
  bool PreviousShown() const { return Find(kPrevious)->IsVisible(); }
  bool PreviousEnabled() const { return Find(kPrevious)->IsEnabled(); }
  std::u16string NextText() const { return GetItemText(kNext); }

private:
  std::vector<Page*> pages_;
};

TEST(DWizardDialogTest, OnePageFinishesAtOnce) {
  Log log;
  auto* a = new Page("a", log);
  Wizard w({a});
  w.Create();
  // A single page is both first and last, so Next already reads Finish and Previous is not shown.
  EXPECT_EQ(w.NextText(), u"&Finish");
  EXPECT_FALSE(w.PreviousShown());
  a->allowNext = 0;  // the page refuses: the wizard stays
  w.GoNext();
  EXPECT_FALSE(w.IsEnded());
  a->allowNext = 1;
  // An accepted Next on the last page ends the wizard with kIdOk instead of moving on.
  w.GoNext();
  EXPECT_TRUE(w.IsEnded());
  EXPECT_EQ(w.Result(), platform::ui::kIdOk);
}

TEST(DWizardDialogTest, DisabledPagesAreSkippedBothWays) {
  Log log;
  auto* a = new Page("a", log, false);
  auto* b = new Page("b", log);
  auto* c = new Page("c", log, false);
  auto* d = new Page("d", log);
  // With a and c disabled, b at index 1 is the first page to show and d at index 3 the last.
  // Disabled pages keep their place in the count.
  Wizard w({a, b, c, d});
  w.Create();
  EXPECT_EQ(w.CurrentPage(), b) << "a disabled first page is passed over";
  EXPECT_TRUE(w.PreviousShown());
  // The wizard sets this caption itself: the constructor's "&Next >" has become "&Next", and it
  // turns into "&Finish" on d.
  EXPECT_EQ(w.NextText(), u"&Next");
  w.GoNext();
  EXPECT_EQ(w.CurrentPage(), d);
  EXPECT_EQ(w.NextText(), u"&Finish");
  EXPECT_FALSE(b->IsVisible());
  EXPECT_TRUE(d->IsVisible());
  w.GoPrevious();
  EXPECT_EQ(w.CurrentPage(), b);
  EXPECT_EQ(w.CurrentIndex(), 1);
  EXPECT_TRUE(w.PreviousEnabled()) << "index 1 is not the list's start";
}

TEST(DWizardDialogTest, PreviousStaysDisabledOnTheFirstPageAndHiddenWithoutTheFlag) {
  Log log;
  auto* a = new Page("a", log);
  auto* b = new Page("b", log);
  Wizard w({a, b});
  w.Create();
  // The request has no effect while the page at index 0 shows. Moving on to b enables the button
  // without a second request.
  w.EnablePrevious(true);
  EXPECT_FALSE(w.PreviousEnabled());
  w.GoNext();
  EXPECT_TRUE(w.PreviousEnabled());

  Log log2;
  Wizard hidden({new Page("a", log2), new Page("b", log2)}, false);
  hidden.Create();
  EXPECT_FALSE(hidden.PreviousShown());
  hidden.GoNext();
  EXPECT_FALSE(hidden.PreviousShown());
}

TEST(DWizardDialogTest, PagesAreMadeOnceAndInitialisedOnEachShowing) {
  Log log;
  auto* a = new Page("a", log);
  auto* b = new Page("b", log);
  Wizard w({a, b});
  w.Create();
  w.GoNext();
  // Set only after b is showing, since the page being left is the one asked.
  b->allowBack = 0;
  w.GoPrevious();
  EXPECT_EQ(w.CurrentPage(), b) << "a page may refuse going back";
  b->allowBack = 1;
  w.GoPrevious();
  // The refused step back adds no event. Page a is initialised a second time when it returns, so
  // OnInitDialog must cope with running again on a window that already exists.
  EXPECT_EQ(log.events, (std::vector<std::string>{"init a", "init b", "init a"}));
  EXPECT_TRUE(a->IsPageCreated());
  EXPECT_EQ(a->WindowRect().left, 4) << "shown in the bounds static's rectangle";
}

TEST(DWizardDialogTest, CancelAsksThePageAndEscapeInAPageCancelsTheWizard) {
  Log log;
  auto* a = new Page("a", log);
  Wizard w({a});
  w.Create();
  a->allowCancel = false;
  // Cancel in the page is handed on to the wizard, which first asks OnQueryCancel. False keeps the
  // wizard open; true ends it with kIdCancel and hides the page.
  a->OnCancel();
  EXPECT_FALSE(w.IsEnded());
  a->allowCancel = true;
  a->OnCancel();
  EXPECT_TRUE(w.IsEnded());
  EXPECT_EQ(w.Result(), platform::ui::kIdCancel);
  EXPECT_FALSE(a->IsVisible());
}

}  // namespace

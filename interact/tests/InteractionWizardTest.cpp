// The interaction wizard in the process: what the properties page shows
// for the slide and the playing movie, its boxes, and the configure page's
// FSCommands.
#include <gtest/gtest.h>

#include "interact/DInteractionWizard.h"
#include "interact/InteractionCommand.h"
#include "interact/InteractionPages.h"
#include "interact/tests/InteractTestSupport.h"
#include "shared/PPTController.h"
#include "shared/SlideTimingSettings.h"
#include "shared/SmartObjectInfo.h"

namespace itest {
namespace {

using Page = DInteractionPropertiesPage;

// The check of a box on one of the wizard's pages.
int Checked(ui::Dialog& d, int id) {
  // A cast of null or of another control gives null, so -1 keeps a missing box apart from 0, an
  // unchecked one.
  auto* b = dynamic_cast<ui::Button*>(d.FindDeep(id));
  return b ? b->Check() : -1;
}

class InteractionWizardTest : public InteractTest {
protected:
  // The base fixture goes first, since the deck and Folder() come from it. The context takes the
  // controller as a raw pointer, so the controller is created before it.
  void SetUp() override {
    InteractTest::SetUp();
    fl::RegisterPlayerForProcess();
    OpenDeck(fs::path(FW_SOURCE_DIR) / "converter/tests/data/one-sound.ppt", 1);
    controller = std::make_unique<PPTController>();
    context = std::make_unique<InteractionCommandContext>(controller.get(), Folder());
  }
  // Reverse order of SetUp: the context goes before the controller it was given, and both go
  // before the base fixture is torn down.
  void TearDown() override {
    context.reset();
    controller.reset();
    InteractTest::TearDown();
  }
  // Call this before DoModal, so that the record already names the movie and its folder when the
  // pages open.
  void Prepare(DInteractionWizard& w, int mode) {
    w.SetMode(mode);
    w.Record().smartObjectsFolder = Folder();
    w.Record().movie = u"quizzes/Quiz.swf";
  }
  std::unique_ptr<PPTController> controller;
  std::unique_ptr<InteractionCommandContext> context;
};

TEST_F(InteractionWizardTest, ThePropertiesPageFollowsTheSlideAndTheMovie) {
  struct Row {
    const char16_t* requiredTag;  // _QVSLREQ_ of the slide
    const char16_t* canBeScored;  // the playing movie's xoCanBeScored
    // The score box needs both sides: the slide must be required and the movie scorable. An empty
    // tag counts as required, so the last row keeps the check but disables the score through the
    // movie alone.
    bool required, scoreEnabled;
  } rows[] = {{u"", u"true", true, true},
              {u"FALSE", u"true", false, false},
              {u"0", u"true", false, false},
              {u"", u"false", true, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(WideToUtf8(r.requiredTag) + " " + WideToUtf8(r.canBeScored));
    deck->Slides()[0]->GetTags().Set(u"_QVSLREQ_", r.requiredTag);
    CommandTimingSettings()->SetAutoAdvance(1, true);
    // 7.6 seconds must show as 8 below, so the page rounds to the nearest second; cutting off
    // would give 7.
    CommandTimingSettings()->SetAdvanceTime(1, 7.6f);
    MovieSide play(W(library() / "quizzes" / "Quiz.swf"));
    // Set before the wizard opens, so the variable is in place from the moment the movie loads.
    play.onLoad = [&](fl::Player& p) { p.SetMovieVariable(u"xoCanBeScored", r.canBeScored); };
    DInteractionWizard w(nullptr);
    Prepare(w, 4);
    // Queued ahead of DoModal, which returns only once a step has closed the wizard; here the
    // Cancel click does that.
    driver->Do([&](ui::Dialog& d) {
      EXPECT_EQ(Checked(d, Page::kRequiredId) != 0, r.required);
      EXPECT_EQ(d.FindDeep(Page::kScoredId)->IsEnabled(), r.scoreEnabled);
      EXPECT_TRUE(d.FindDeep(Page::kRequiredId)->IsEnabled());
      EXPECT_EQ(d.FindDeep(Page::kSecondsId)->Text(), u"8");
      EXPECT_FALSE(d.FindDeep(DInteractionWizard::kPreviewId)->IsVisible());
      return UiStep::Click(DInteractionWizard::kCancelId);
    });
    w.DoModal();
    ExpectDriverDone();
  }
}

TEST_F(InteractionWizardTest, UncheckingRequiredTakesTheScoreAlong) {
  deck->Slides()[0]->GetTags().Set(u"_QVSLREQ_", u"true");
  DInteractionWizard w(nullptr);
  Prepare(w, 3);
  auto scored = [](ui::Dialog& d) { return d.FindDeep(Page::kScoredId); };
  // The tag starts as true, so the first click unchecks the box and the second checks it again.
  driver->Step(UiStep::Click(Page::kRequiredId))
      .Do([&](ui::Dialog& d) {
        EXPECT_FALSE(scored(d)->IsEnabled());
        EXPECT_EQ(Checked(d, Page::kScoredId), 0);
        return UiStep::Click(Page::kRequiredId);
      })
      .Do([&](ui::Dialog& d) {
        EXPECT_TRUE(scored(d)->IsEnabled());
        EXPECT_EQ(Checked(d, Page::kScoredId), 1) << "the record's scored flag comes back";
        return UiStep::Click(DInteractionWizard::kCancelId);
      });
  w.DoModal();
  ExpectDriverDone();
}

TEST_F(InteractionWizardTest, TheConfigureMovieMayShowAMessageBox) {
  MovieSide movie(W(library() / "quizzes" / "Quiz.swf"));
  DInteractionWizard w(nullptr);
  Prepare(w, 1);
  std::u16string shown;
  driver
      ->Do([&](ui::Dialog& d) {
        EXPECT_TRUE(d.FindDeep(DConfigureInteractionPage::kFlashId)->IsVisible());
        movie.player->SendFSCommand(u"MSGBOX", u"Fill in every answer");
        return UiStep::Advance(1);
      })
      .Do([&](ui::Dialog& d) {
        // The box's texts are joined without asking which control holds the message, which is why
        // the check after DoModal looks for a substring.
        for (const auto& control : d.Controls()) shown += control->Text();
        return UiStep::Click(ui::kIdOk);
      })
      .Step(UiStep::Click(DInteractionWizard::kCancelId));
  // The message box runs inside the player's event, so the driver sees it
  // while the wizard's first step is served.
  w.DoModal();
  EXPECT_NE(shown.find(u"Fill in every answer"), std::u16string::npos) << WideToUtf8(shown);
  ExpectDriverDone();
}

}  // namespace
}  // namespace itest

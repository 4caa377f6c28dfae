// The Flash host dialog run in the process: what it reads from the movie
// on its start, its size, the close prompt and the child dialog's Escape.
#include <gtest/gtest.h>

#include "interact/DFlashHostDialog.h"
#include "interact/tests/InteractTestSupport.h"
#include "platform/ui/MessageBox.h"

namespace itest {
namespace {

class DFlashHostDialogTest : public InteractTest {
protected:
  void SetUp() override {
    InteractTest::SetUp();
    fl::RegisterPlayerForProcess();
  }
  // The movie is given relative to the library folder, while a MovieSide is attached by the full
  // path of the same file. Call this before the dialog runs; members not set here keep their
  // defaults.
  void Fill(DFlashHostDialog& d, const std::u16string& movie) {
    d.libraryFolder = W(library());
    d.movie = movie;
  }
};

TEST_F(DFlashHostDialogTest, MovieAreaFromThePreferredAndTheMoviesOwnSize) {
  // Each side must end between 100 and 1024. A preferred size of 800x600 wins over the movie's own
  // 640x480, and 2000x600 is cut to 1024x600. If one preferred side is 50, or just 100, both are
  // dropped and 640x480 stays. Without a preferred size, 40x2000 becomes 100x1024.
  struct Row {
    int ownW, ownH, prefW, prefH, w, h;
  } rows[] = {{640, 480, 800, 600, 800, 600},
              {640, 480, 50, 600, 640, 480},
              {640, 480, 2000, 600, 1024, 600},
              {640, 480, 800, 100, 640, 480},
              {40, 2000, 0, 0, 100, 1024}};
  for (const Row& r : rows) {
    auto a =
        DFlashHostDialog::MovieArea(r.ownW, r.ownH, r.prefW, r.prefH, {0, 0, 100, 100}, {0, 0, 1024, 1024});
    EXPECT_EQ(a.Width(), r.w) << r.prefW << "x" << r.prefH;
    EXPECT_EQ(a.Height(), r.h) << r.prefW << "x" << r.prefH;
  }
}

TEST_F(DFlashHostDialogTest, StandaloneRunsOnlyMoviesWithTheirOwnNavigation) {
  MovieSide builder(W(library() / "quizzes" / "Quiz Builder.swf"));
  struct Row {
    const char16_t* nav;  // null: as the movie says ("true")
    bool runs;
  } rows[] = {{nullptr, true}, {u"1", true}, {u"TRUE", true}, {u"yes", false}, {u"0", false}};
  for (const Row& r : rows) {
    // The callback refers to this turn's row, so it is set anew for each row before the dialog
    // loads the movie.
    builder.onLoad = [&](fl::Player& p) {
      if (r.nav) p.SetMovieVariable(u"xoData.xoSupportsNavUI", r.nav);
    };
    // A refused movie takes no driver step. One queued for it would go to a later dialog or still
    // be left at ExpectDriverDone.
    if (r.runs) driver->Step(UiStep::End(ui::kIdCancel));
    DFlashHostDialog d(nullptr);
    Fill(d, u"quizzes/Quiz Builder.swf");
    EXPECT_EQ(d.RunModal(), r.runs) << (r.nav ? WideToUtf8(r.nav) : "as written");
  }
  DFlashHostDialog missing(nullptr);
  Fill(missing, u"quizzes/None.swf");
  EXPECT_FALSE(missing.RunModal());
  ExpectDriverDone();
}

TEST_F(DFlashHostDialogTest, StartReadsTheMovieAndSizesTheWindow) {
  MovieSide builder(W(library() / "quizzes" / "Quiz Builder.swf"));
  builder.onLoad = [](fl::Player& p) {
    p.SetMovieVariable(u"_width", u"640");
    p.SetMovieVariable(u"_height", u"480");
  };
  DFlashHostDialog d(nullptr);
  Fill(d, u"quizzes/Quiz Builder.swf");
  // These members must be set before RunModal, because the start hands them to the movie; the step
  // below reads them back as "testdata", "xoInputArg0" and "xoGotoPassIndex".
  d.data = u"<q/>";
  d.inputArgs = {u"in"};
  d.newInteraction = false;
  d.passSlide = 3;
  driver->Do([&](ui::Dialog&) {
    EXPECT_EQ(d.Text(), u"Quiz Builder");
    // The movie says 640 by 480 for itself, yet the site is 800 by 600: the preferred size wins,
    // as in the first row of the MovieArea table.
    EXPECT_EQ(d.Site().Bounds().Width(), 800);
    EXPECT_EQ(d.Site().Bounds().Height(), 600);
    EXPECT_TRUE(d.Site().IsVisible());
    EXPECT_EQ(builder.Var(u"testdata"), u"<q/>");
    EXPECT_EQ(builder.Var(u"xoData.xoInputArg0"), u"in");
    EXPECT_EQ(builder.Var(u"xoGotoPassIndex"), u"3");
    EXPECT_TRUE(d.HasTimer(DFlashHostDialog::kPollTimer));
    return UiStep::End(ui::kIdCancel);
  });
  EXPECT_TRUE(d.RunModal());
  // The play movie is named; the picture of the same name beside it is taken.
  EXPECT_EQ(d.playMovie, W(library() / "quizzes" / "Quiz.swf"));
  EXPECT_EQ(d.pictureFile, W(library() / "quizzes" / "Quiz.png"));
  ExpectDriverDone();
}

TEST_F(DFlashHostDialogTest, ClosePromptAnswers) {
  MovieSide builder(W(library() / "quizzes" / "Quiz Builder.swf"));
  DFlashHostDialog d(nullptr);
  Fill(d, u"quizzes/Quiz Builder.swf");
  bool stayed = false;
  // Steps are taken in turn by whichever window is running, so after each Close or Escape the next
  // step answers the prompt and the one after it is back in the host dialog.
  driver->Step(UiStep::Close())
      .Step(UiStep::Click(ui::kIdCancel))  // the prompt: stay
      .Do([&](ui::Dialog& dialog) {
        stayed = &dialog == &d && !d.IsEnded() && !d.accepted;
        // The event name is written only after the first prompt was declined, so that the second
        // close finds a movie that listens. Yes then triggers the event and leaves the dialog
        // open.
        builder.player->SetMovieVariable(u"eventMgr.names", u"SaveAndClose");
        return UiStep::Escape();
      })
      .Step(UiStep::Click(ui::kIdYes))  // the movie listens: it is told to save and close
      .Do([&](ui::Dialog&) {
        EXPECT_EQ(builder.Var(u"eventMgr.trigger"), u"SaveAndClose");
        EXPECT_TRUE(d.accepted);
        // The dialog is already accepted here but has not ended. It ends with kIdOk when the poll
        // serves the movie's own "ok", as a movie would send it once it has saved.
        return builder.Calls(u"xoFWMethod", u"DialogActionCommand", {u"ok"})(d);
      });
  d.DoModal();
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(d.accepted);
  EXPECT_EQ(d.Result(), ui::kIdOk);
  ExpectDriverDone();

  // No: closed without being accepted; a movie without event names is not asked.
  DFlashHostDialog e(nullptr);
  Fill(e, u"quizzes/Quiz Builder.swf");
  driver->Step(UiStep::Close()).Step(UiStep::Click(ui::kIdNo));
  e.DoModal();
  EXPECT_FALSE(e.accepted);
  EXPECT_EQ(e.Result(), ui::kIdCancel);
  ExpectDriverDone();
}

TEST_F(DFlashHostDialogTest, AChildClosesAtOnceOnEscapeAndHandsBackItsOutput) {
  MovieSide child(W(library() / "quizzes" / "Quiz.swf"));
  DFlashHostDialog d(nullptr);
  Fill(d, u"quizzes/Quiz.swf");
  d.noClosePrompt = true;
  driver->Do([&](ui::Dialog&) {
    // The output must stand in the movie before Escape, since the dialog collects it while
    // closing: a count of 2, then the items 0 and 1.
    child.player->SetMovieVariable(u"xoData.xoOutputArgCount", u"2");
    child.player->SetMovieVariable(u"xoData.xoOutputArg0", u"a");
    child.player->SetMovieVariable(u"xoData.xoOutputArg1", u"b");
    return UiStep::Escape();
  });
  d.DoModal();
  EXPECT_EQ(d.outputArgs, (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(driver->names, (std::vector<std::u16string>{u"DFlashHostDialog"})) << "no prompt";
  ExpectDriverDone();
}

TEST_F(DFlashHostDialogTest, AMovieOpensANestedChildAndGetsItsOutput) {
  MovieSide builder(W(library() / "quizzes" / "Quiz Builder.swf"));
  MovieSide child(W(library() / "quizzes" / "Quiz.swf"));
  DFlashHostDialog d(nullptr);
  Fill(d, u"quizzes/Quiz Builder.swf");
  ui::Dialog* childDialog = nullptr;
  // The first two arguments are the child movie and an empty one; what follows is the child's
  // input. Four arguments here therefore give the child a count of 2, with "in1" as item 1.
  driver->Do(builder.Calls(u"xoFWMethod", u"LaunchChildDialog", {u"Quiz.swf", u"", u"in0", u"in1"}))
      .Do([&](ui::Dialog& c) {
        childDialog = &c;
        EXPECT_EQ(c.Parent(), &d);
        EXPECT_EQ(child.Var(u"xoData.xoInputArgCount"), u"2");
        EXPECT_EQ(child.Var(u"xoData.xoInputArg1"), u"in1");
        EXPECT_EQ(builder.Var(u"xoFWMethod.rReady"), u"") << "the call waits for the child";
        child.player->SetMovieVariable(u"xoData.xoOutputArgCount", u"1");
        child.player->SetMovieVariable(u"xoData.xoOutputArg0", u"picked");
        // The call is written into the child's own player, not the builder's. Although the child
        // leaves with CANCEL, its output "picked" still comes back as the result of
        // LaunchChildDialog.
        return child.Calls(u"c", u"DialogActionCommand", {u"CANCEL"})(c);
      })
      .Do([&](ui::Dialog& c) {
        EXPECT_EQ(&c, &d) << "back in the builder's window";
        EXPECT_EQ(builder.Var(u"xoFWMethod.rReady"), u"1");
        EXPECT_EQ(builder.Results(u"xoFWMethod"), (std::vector<std::u16string>{u"picked"}));
        return UiStep::End(ui::kIdCancel);
      });
  d.DoModal();
  EXPECT_NE(childDialog, nullptr);
  ExpectDriverDone();
}

}  // namespace
}  // namespace itest

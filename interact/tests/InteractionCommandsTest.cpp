// The six commands through the exports of the built library, in a tree of
// the test's own, with the movies' side played by scripts on the stand-in
// player and the author's by the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "interact/tests/InteractTestSupport.h"
#include "platform/process/Process.h"
#include "platform/ui/MessageBox.h"
#include "shared/AppHelpers.h"
#include "shared/Encoding.h"
#include "shared/PPTController.h"

namespace itest {
namespace {

using FolderTextExport = void (*)(const void*, const void*, int);
using FolderExport = void (*)(const void*, int);
namespace com = platform::com;

// The buttons keep their ids while their texts change with the page: kNext reads "&Next" and later
// "&Finish", and kPreview reads "&Edit" on the preview page. Tests therefore click by id and check
// the text apart.
constexpr int kNext = 3004, kCancel = 3077, kPreview = 3006, kPrevious = 3005;

// A file that cannot be opened gives an empty string, so a search in it fails as a plain
// expectation and not with an exception. Binary mode keeps the bytes as they are.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test queues the user's and the movie's steps on the driver, calls one export of the built
// library and then looks at the slide, its tags and the settings. The export runs its dialogs to
// their end before it returns, so steps queued after the call would come too late.
class InteractionCommandsTest : public InteractTest {
protected:
  void SetUp() override {
    InteractTest::SetUp();
    // The tree holds a link to the hub, so each test's dlopen reaches the same loaded library, and
    // its counters go on from one test to the next.
    hub = dlopen((tree / "bin" / "QvHub.so").c_str(), RTLD_NOW);
    ASSERT_NE(hub, nullptr) << dlerror();
  }
  void TearDown() override {
    // The opener is a script in one test's folder; left set, it would be started by later tests of
    // the process.
    platform::process::SetShellOpenProgram("");
    InteractTest::TearDown();
  }
  // The count runs on over the life of the loaded hub, so take it before and after and compare the
  // difference.
  int LockCalls() { return reinterpret_cast<int (*)()>(dlsym(hub, "TestHubLockCalls"))(); }
  int LockLevel() { return reinterpret_cast<int (*)()>(dlsym(hub, "TestHubLockLevel"))(); }
  // The export takes bare pointers to UTF-16 text, so the folder is held in a local string until
  // the call returns. The text is a movie path relative to the library, an edit reference or
  // nothing, depending on the command.
  void Run(const char* name, const std::u16string& text) {
    auto f = Export<FolderTextExport>(name);
    ASSERT_NE(f, nullptr);
    const std::u16string folder = Folder();
    f(folder.c_str(), text.c_str(), 1);
  }
  // These exports take no text argument. The name must belong to one with this shorter signature,
  // because dlsym cannot check the cast.
  void RunFolderOnly(const char* name) {
    auto f = Export<FolderExport>(name);
    ASSERT_NE(f, nullptr);
    const std::u16string folder = Folder();
    f(folder.c_str(), 1);
  }
  void OpenSmallDeck(int slides) {
    OpenDeck(fs::path(FW_SOURCE_DIR) / "converter/tests/data/one-sound.ppt", slides);
  }
  static bool Visible(ui::Dialog& d, int id) {
    ui::Control* c = d.FindDeep(id);
    return c && c->IsVisible();
  }
  static bool Enabled(ui::Dialog& d, int id) {
    ui::Control* c = d.FindDeep(id);
    return c && c->IsEnabled();
  }
  static std::u16string Text(ui::Dialog& d, int id) {
    ui::Control* c = d.FindDeep(id);
    return c ? c->Text() : u"<none>";
  }
  // A control with a smart object's movie address on slide 1.
  com::DispatchPtr PlaceSmartObject(PPTController& c, float left, const std::u16string& data) {
    // The movie address sits on the control inside the shape, reached through OLEFormat and
    // Object. The display control must be installed first, and the shape lands on the current
    // slide, which OpenDeck sets to 1. The data goes into the address unencoded, so pass plain
    // words.
    com::DispatchPtr shape = c.AddOLEObjectToCurrentSlide(left, 10, 200, 100, u"Vandrelite.QvSwfViewCtrl.1");
    EXPECT_NE(shape, nullptr);
    com::DispatchPtr control = com::Get(com::Get(shape, u"OLEFormat").ToObject(), u"Object").ToObject();
    com::Put(control, u"Movie",
             com::Variant::Text(u"file://" + W(library() / "quizzes" / "Quiz.swf") + u"?testdata=" + data));
    return shape;
  }
  void* hub = nullptr;
};

// ---- insert ----

TEST_F(InteractionCommandsTest, ABuilderWithItsOwnWindowPlacesSavesAndTagsOneShape) {
  FW_NEED_CORPUS();
  const fs::path corpus = fw_test::CorpusFolder();
  std::vector<fs::path> decks;
  for (const auto& e : fs::directory_iterator(corpus))
    if (e.path().extension() == ".ppt") decks.push_back(e.path());
  // A directory is listed in no fixed order; sorting makes each run take the same deck.
  std::sort(decks.begin(), decks.end());
  fs::path source;
  for (const auto& d : decks) {
    // A deck that throws, does not open or has no slides is passed over. The one that serves is
    // closed again, because the test works on a copy made by OpenDeck.
    try {
      auto p = app->Open(W(d), true, false);
      bool usable = p && !p->Slides().empty();
      if (p) app->Close(p.get());
      if (usable) {
        source = d;
        break;
      }
    } catch (...) {}
  }
  ASSERT_FALSE(source.empty()) << "no corpus deck opens";
  SCOPED_TRACE(source.filename().string());
  InstallPlayer();
  OpenDeck(source);
  std::ofstream(dir / "photo.png") << "png";
  // The work folder lies under the temp folder and not in the test's tree, so one left by an
  // earlier run would spoil the check at the end that the command removes it.
  fs::remove_all(WorkFolder("so_insert"));

  MovieSide builder(W(library() / "quizzes" / "Quiz Builder.swf"));
  const int locksBefore = LockCalls();
  size_t shapesAfterFirstSave = 0;
  // A call is answered only when the clock has moved on by one poll period, which the step made by
  // Calls does. Its results can therefore be read in the step after it at the earliest, before the
  // next call reuses "q".
  driver->Do(builder.Calls(u"q", u"GetSlideCount", {}))
      .Do([&](ui::Dialog& d) {
        EXPECT_EQ(builder.Var(u"q.rReady"), u"1");
        EXPECT_EQ(builder.Results(u"q"), (std::vector<std::u16string>{N(long(deck->Slides().size()))}));
        // This call opens a file picker, so the Pick below must come directly after it. The picked
        // photo.png is copied beside the deck as "_ast_photo.png", and the movie is told the path
        // of the copy.
        return builder.Calls(u"q", u"BrowseForAsset", {u"Picture", u"", u"", u"Pictures", u"*.png"})(d);
      })
      .Pick({W(dir / "photo.png")})
      .Do([&](ui::Dialog& d) {
        auto r = builder.Results(u"q");
        EXPECT_EQ(r.size(), 2u);
        EXPECT_EQ(r.at(0), u"1");
        EXPECT_EQ(r.at(1), W(dir / "Deck_assets" / "xoassets" / "_ast_photo.png"));
        return builder.Calls(u"q", u"GetSlideInfo", {u"0"})(d);
      })
      .Do([&](ui::Dialog& d) {
        EXPECT_EQ(builder.Results(u"q").at(0), u"1");
        // The data holds "<", "&" and spaces on purpose: it must survive the movie address, the
        // saved deck and the converter, which is checked at the end.
        builder.player->SetMovieVariable(u"testdata", u"<XML><quiz>1 & 2</quiz></XML>");
        return builder.Calls(u"q", u"DialogActionCommand", {u"SAVE"})(d);
      })
      .Do([&](ui::Dialog& d) {
        PPTController c;
        shapesAfterFirstSave = size_t(c.CountSmartObjects(1));
        // The second save is written in lower case, since the action's case does not count, and
        // must replace the shape of the first save instead of adding one.
        return builder.Calls(u"q", u"DialogActionCommand", {u"save"})(d);
      })
      .Do(builder.Calls(u"q", u"DialogActionCommand", {u"OK"}));
  Run("InsertSmartObjects", u"quizzes\\Quiz Builder.swf");
  ExpectDriverDone();
  EXPECT_EQ(shapesAfterFirstSave, 1u);

  PPTController c;
  ASSERT_EQ(c.CountSmartObjects(1), 1) << "the saves and the end replace the first shape";
  com::DispatchPtr shape = c.GetSmartObjectShape(1, 0);
  // The default of -1 makes an unreadable property fail; with 0 it would pass for the left and top
  // edges. The shape has to cover the whole slide.
  EXPECT_EQ(com::Get(shape, u"Left").ToDouble().value_or(-1), 0);
  EXPECT_EQ(com::Get(shape, u"Top").ToDouble().value_or(-1), 0);
  EXPECT_EQ(com::Get(shape, u"Width").ToDouble().value_or(-1), c.GetSlideWidth());
  EXPECT_EQ(com::Get(shape, u"Height").ToDouble().value_or(-1), c.GetSlideHeight());
  const std::u16string url = c.GetShapeMovieUrl(shape);
  EXPECT_EQ(url.rfind(u"file:///", 0), 0u) << WideToUtf8(url);
  // The shape plays Quiz.swf although the builder was run. The builder itself is kept in the
  // "_QVCFG_" tag for later editing, with a forward slash even though the command was given a
  // backslash.
  EXPECT_NE(url.find(u"quizzes/Quiz.swf?testdata="), std::u16string::npos) << WideToUtf8(url);
  EXPECT_EQ(c.GetShapeTag(shape, u"_QVSOTYPE_"), u"quiz");
  EXPECT_EQ(c.GetShapeTag(shape, u"_QVCFG_"), u"quizzes/Quiz Builder.swf");
  EXPECT_NE(ReadText(dir / "Deck_assets" / "xoassets" / "xo-assets.xml").find("filename=\"_ast_photo.png\""),
            std::string::npos);
  EXPECT_NE(ReadText(fs::path(NativePath(GetFlashTrustFolder())) / "VandreliteFenwrightTrust.cfg")
                .find(library().string()),
            std::string::npos);
  // Three saves with two calls each give 6. More is allowed, but the level must be back at 0, or a
  // lock was left held.
  EXPECT_GE(LockCalls() - locksBefore, 6) << "three saves, each between lock and unlock";
  EXPECT_EQ(LockLevel(), 0);
  EXPECT_FALSE(fs::exists(WorkFolder("so_insert")));

  // The saved file reaches the converter with the interaction's data.
  const fs::path out = dir / "converted";
  fs::create_directories(out);
  // The paths stand in single quotes because the command goes through the shell. The converter's
  // output is kept in a log that is shown if it fails.
  const std::string command = "'" FW_TEST_TREE "/pptconversion/qvconvert' '" + (dir / "Deck.ppt").string() +
                              "' '" + out.string() + "' > '" + (dir / "qvconvert.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(dir / "qvconvert.log");
  const std::string slide = ReadText(out / "slide_1.xml");
  EXPECT_NE(slide.find("<smart id="), std::string::npos) << slide;
  EXPECT_NE(slide.find(WideToUtf8(UrlEncodeUtf8(u"<XML><quiz>1 & 2</quiz></XML>"))), std::string::npos)
      << slide;
}

TEST_F(InteractionCommandsTest, ABuilderWithoutItsOwnWindowLeadsToTheWizardInMode2) {
  InstallPlayer();
  OpenSmallDeck(1);
  MovieSide builder(W(library() / "quizzes" / "Quiz Builder.swf"));
  // With "false" the movie declines to run in a window of its own, so the command falls back to
  // the wizard and opens it at the configure page.
  builder.onLoad = [](fl::Player& p) { p.SetMovieVariable(u"xoData.xoSupportsNavUI", u"false"); };
  driver->Do([&](ui::Dialog& d) {
    EXPECT_EQ(d.Name(), u"DInteractionWizard");
    EXPECT_TRUE(Visible(d, 3091)) << "the configure page";
    EXPECT_TRUE(Visible(d, kPreview));
    EXPECT_TRUE(Enabled(d, kPreview));
    EXPECT_EQ(Text(d, kNext), u"&Next");
    return UiStep::Click(kCancel);
  });
  Run("InsertSmartObjects", u"quizzes/Quiz Builder.swf");
  ExpectDriverDone();
  EXPECT_EQ(builder.loads, 3) << "the host dialog twice, then the configure page";
  EXPECT_EQ(PPTController().CountSmartObjects(1), 0);
}

// ---- browse ----

TEST_F(InteractionCommandsTest, BrowsingChoosesPreviewsAndPlacesAnInteraction) {
  InstallPlayer();
  OpenSmallDeck(1);
  const fs::path seven = library() / "Seven";
  fs::create_directories(seven);
  // Seven of the eight files are movies, counting the upper-case ".SWF" and not the ".bak". Six
  // fit into the slots, so the scroll bar has one position more and its maximum is 1.
  for (const char* name : {"m1.swf", "m2.swf", "m3.swf", "m4.swf", "m5.swf", "m6.swf", "x.SWF", "x.swf.bak"})
    fs::copy_file(library() / "quizzes" / "Quiz.swf", seven / name);
  MovieSide chosen(W(seven / "x.SWF"));
  int slot = -1;
  driver->Do([](ui::Dialog&) { return UiStep::SelectPath(3002, u"Interactions Library/Seven"); })
      .Step(UiStep::Advance(200))
      .Do([&](ui::Dialog& d) {
        EXPECT_FALSE(Enabled(d, kPreview)) << "not on the Select page";
        auto* bar = dynamic_cast<ui::RangeControl*>(d.FindDeep(3023));
        EXPECT_TRUE(bar && bar->Max() == 1);
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(Visible(d, 3044 + i)) << i;
        return UiStep::Click(kNext);  // no thumbnail chosen yet: refused
      })
      .Do([&](ui::Dialog& d) {
        EXPECT_TRUE(Visible(d, 3002)) << "still on the Select page";
        return UiStep::SetPos(3023, 1);  // movies 2 to 6 in slots 0 to 4
      })
      .Do([&](ui::Dialog& d) {
        EXPECT_FALSE(Visible(d, 3049)) << "slot 5 is empty at position 1";
        std::vector<std::u16string> names;
        // Where x stands depends on the order in which the folder is listed, so the test looks for
        // it. Captions are names without their extension, so the .bak file would show up as
        // "x.swf".
        for (int i = 0; i < 5; ++i) names.push_back(Text(d, 3044 + i));
        auto at = std::find(names.begin(), names.end(), u"x");
        EXPECT_EQ(std::count(names.begin(), names.end(), u"x.swf"), 0) << "the .bak file is no movie";
        if (at != names.end()) {
          slot = int(at - names.begin());
          return UiStep::Click(3044 + slot);
        }
        return UiStep::SetPos(3023, 0);  // x is movie 0 or 1
      })
      .Do([&](ui::Dialog& d) {
        // When x was not among movies 2 to 6, the bar is back at 0 and x can only be in slot 0 or
        // 1. When it was found before, the bar is still at 1 and the same slot is clicked once
        // more.
        if (slot < 0)
          for (int i = 0; i < 2; ++i)
            if (Text(d, 3044 + i) == u"x") slot = i;
        return slot >= 0 ? UiStep::Click(3044 + slot) : UiStep::Advance(1);
      })
      .Step(UiStep::Advance(100))
      .Step(UiStep::Click(kNext))
      .Do([&](ui::Dialog& d) {
        EXPECT_TRUE(Visible(d, 3091));
        EXPECT_TRUE(Enabled(d, kPreview));
        // Without a loaded movie there is nothing to edit, so the dialog is ended and the test
        // fails on its expectations instead of using a null pointer.
        if (!chosen.player) return UiStep::End(ui::kIdCancel);
        chosen.player->SetMovieVariable(u"testdata", u"<x>edited</x>");
        return UiStep::Click(kPreview);
      })
      .Do([&](ui::Dialog& d) {
        EXPECT_TRUE(Visible(d, 3092)) << "the preview page";
        EXPECT_EQ(Text(d, kPreview), u"&Edit");
        EXPECT_FALSE(Enabled(d, kNext));
        EXPECT_FALSE(Enabled(d, kPrevious));
        // The same button leads back from the preview. Next and Previous are off meanwhile, so
        // this is the way on to the properties page.
        return UiStep::Click(kPreview);
      })
      .Do([&](ui::Dialog& d) {
        EXPECT_TRUE(Visible(d, 3091));
        EXPECT_TRUE(Enabled(d, kNext));
        EXPECT_EQ(chosen.Var(u"testdata"), u"<x>edited</x>") << "reloaded with the data taken on leaving";
        return UiStep::Click(kNext);
      })
      .Do([&](ui::Dialog& d) {
        EXPECT_EQ(Text(d, kNext), u"&Finish");
        EXPECT_EQ(Text(d, 3098), u"For Quizzes and Surveys, we recommend using a manual transition.");
        return UiStep::Click(kNext);
      });
  Run("BrowseSmartObjects", u"");
  ASSERT_GE(slot, 0) << "x not found";
  ExpectDriverDone();
  PPTController c;
  ASSERT_EQ(c.CountSmartObjects(1), 1);
  EXPECT_NE(UrlDecodeUtf8(c.GetShapeMovieUrl(c.GetSmartObjectShape(1, 0)))
                .find(u"Seven/x.SWF?testdata=<x>edited</x>"),
            std::u16string::npos);
  EXPECT_EQ(ReadSmartObjectsSetting(u"Last Browsed"), u"Seven/x.SWF");
}

// ---- Flash movie ----

TEST_F(InteractionCommandsTest, AFlashMovieGetsThePropertiesPageAlone) {
  InstallPlayer();
  OpenSmallDeck(1);
  // The movie is copied out of the library, so the command gets a file from elsewhere, as a user
  // would pick one.
  fs::copy_file(library() / "Matching" / "Matching Play.swf", dir / "movie.swf");
  fs::remove_all(WorkFolder("so_flash"));
  // Cancelling the picker must end the command before it makes its work folder or opens a window.
  driver->Then(UiStep::CancelPicker());
  RunFolderOnly("InsertFlashMovie");
  EXPECT_FALSE(fs::exists(WorkFolder("so_flash"))) << "cancelled: no work folder";
  EXPECT_TRUE(driver->names.empty());

  driver->Pick({W(dir / "movie.swf")}).Do([&](ui::Dialog& d) {
    EXPECT_EQ(d.Text(), u"Flash Movie");
    EXPECT_FALSE(Visible(d, kPreview));
    EXPECT_FALSE(Visible(d, kPrevious));
    EXPECT_EQ(Text(d, kNext), u"&Finish");
    EXPECT_EQ(Text(d, 3086), u"Insert Flash Movie");
    EXPECT_FALSE(Visible(d, 3081));
    EXPECT_FALSE(Visible(d, 3082));
    EXPECT_EQ(Text(d, 3098),
              u"If your movie contains interactive content, we recommend using a manual transition");
    // A height of 14 dialog units becomes pixels by the factor 13/8: 182 / 8 is 22 in whole
    // numbers. The multiplication comes first; 13 / 8 alone would give 1.
    EXPECT_EQ(d.FindDeep(3099)->Bounds().top, 14 * 13 / 8)
        << "the advance group takes the place of the hidden boxes";
    return UiStep::Click(kNext);
  });
  RunFolderOnly("InsertFlashMovie");
  ExpectDriverDone();
  PPTController c;
  EXPECT_EQ(c.CountFlashShapes(1), 1);
  EXPECT_EQ(c.CountSmartObjects(1), 0) << "a plain movie carries no data";
}

// ---- edit ----

TEST_F(InteractionCommandsTest, EditingTheSecondSmartObjectChangesOnlyIt) {
  InstallPlayer();
  OpenSmallDeck(1);
  PPTController c;
  com::DispatchPtr first = PlaceSmartObject(c, 10, u"one");
  com::DispatchPtr second = PlaceSmartObject(c, 300, u"two");
  // This tag is one the edit does not write, so it shows whether the old shape's tags are carried
  // over to its replacement.
  c.SetObjectTagByName(second, u"_QVSOM_", u"80");
  c.SetObjectTagByName(second, u"_QVSOSC_", u"true");
  // The first shape is marked as scored too, so an edit that strayed to it would show in this tag.
  c.SetObjectTagByName(first, u"_QVSOSC_", u"true");
  // The selected shape is the one the edit replaces; the next test shows what happens when
  // something else is selected.
  c.SelectShape(second);
  const std::u16string firstUrl = c.GetShapeMovieUrl(first);
  driver
      ->Do([&](ui::Dialog&) { return UiStep::Click(kNext); })  // configure -> properties
      .Do([&](ui::Dialog& d) {
        EXPECT_TRUE(Enabled(d, 3082)) << "required, and the movie can be scored";
        return UiStep::Click(3082);  // no longer scored
      })
      .Step(UiStep::Click(kNext));
  Run("EditSmartObjects", c.GetSmartObjectEditRef(second));
  ExpectDriverDone();
  ASSERT_EQ(c.CountSmartObjects(1), 2);
  com::DispatchPtr a = c.GetSmartObjectShape(1, 0), b = c.GetSmartObjectShape(1, 1);
  // The shapes are compared as objects, which tells a shape left alone from a new one with the
  // same address and tags.
  EXPECT_EQ(a, first) << "the first is the same shape";
  EXPECT_EQ(c.GetShapeMovieUrl(a), firstUrl);
  EXPECT_EQ(c.GetShapeTag(a, u"_QVSOSC_"), u"true");
  EXPECT_NE(b, second) << "the second was replaced";
  // The new shape takes the place of the old one, so its left edge is still 300 and it is still
  // the second on the slide. The default of 0 would fail here.
  EXPECT_EQ(com::Get(b, u"Left").ToDouble().value_or(0), 300);
  EXPECT_EQ(c.GetShapeTag(b, u"_QVSOSC_"), u"false");
  EXPECT_EQ(c.GetShapeTag(b, u"_QVSOM_"), u"80") << "tags the flow does not write survive";
  EXPECT_NE(UrlDecodeUtf8(c.GetShapeMovieUrl(b)).find(u"testdata=two"), std::u16string::npos);
}

TEST_F(InteractionCommandsTest, EditingWithATextSelectedPlacesANewShapeAndKeepsTheText) {
  InstallPlayer();
  OpenSmallDeck(1);
  auto text = deck->Slides()[0]->AddShape(pp::kTextBox, u"note");
  // The selection is a text box and no smart object, so there is nothing to replace: the data of
  // the given address goes into a new shape.
  app->selectedShapes = {text};
  // This is counted with the text box already on the slide, so exactly one more shape may be there
  // afterwards.
  const size_t before = deck->Slides()[0]->Shapes().size();
  driver->Step(UiStep::Click(kNext)).Step(UiStep::Click(kNext));
  Run("EditSmartObjects", u"file://" + W(library() / "quizzes" / "Quiz.swf") + u"?testdata=kept");
  ExpectDriverDone();
  const auto& shapes = deck->Slides()[0]->Shapes();
  EXPECT_NE(std::find(shapes.begin(), shapes.end(), text), shapes.end()) << "the text box stays";
  EXPECT_EQ(shapes.size(), before + 1);
  EXPECT_EQ(PPTController().CountSmartObjects(1), 1);
}

TEST_F(InteractionCommandsTest, OnDemandContentIsRecognisedByTheSelectedShapesType) {
  InstallPlayer();
  OpenSmallDeck(1);
  PPTController c;
  com::DispatchPtr quiz = PlaceSmartObject(c, 10, u"q");
  com::DispatchPtr content = PlaceSmartObject(c, 300, u"o");
  // Both shapes play the same movie, so the type tag alone sets them apart. The untagged quiz is
  // there to show that the selected shape's tag decides, not just the presence of such content.
  c.SetObjectTagByName(content, u"_QVSOTYPE_", u"ODContent");
  c.SelectShape(content);
  driver->Step(UiStep::Escape());
  Run("EditSmartObjects", c.GetSmartObjectEditRef(content));
  ExpectDriverDone();
  EXPECT_EQ(driver->names, std::vector<std::u16string>{u"OnDemandBrowseDlg"}) << "the on-demand dialog alone";
  EXPECT_EQ(c.GetSmartObjectShape(1, 1), content) << "nothing replaced";
}

TEST_F(InteractionCommandsTest, AFailedPlacementIsReportedAndWritesNoField) {
  // The player alone is registered, so the movie can be picked and its properties set, but
  // creating the display control on the slide fails.
  ASSERT_TRUE(fl::RegisterPlayerModule(Utf8ToWide(FW_FLASH_PLAYER_MODULE)));  // no display control
  OpenSmallDeck(1);
  fs::copy_file(library() / "Matching" / "Matching Play.swf", dir / "movie.swf");
  std::u16string shown;
  driver->Pick({W(dir / "movie.swf")})
      .Step(UiStep::Click(3083))  // advance automatically
      .Step(UiStep::Click(kNext))
      .Do([&](ui::Dialog& d) {
        // The texts of all the controls are joined, so the check does not depend on which control
        // of the box holds the message.
        for (const auto& control : d.Controls()) shown += control->Text();
        return UiStep::Click(ui::kIdOk);
      });
  RunFolderOnly("InsertFlashMovie");
  ExpectDriverDone();
  EXPECT_NE(shown.find(u"Unable to insert flash object"), std::u16string::npos);
  PPTController c;
  EXPECT_EQ(c.CountFlashShapes(1), 0);
  EXPECT_EQ(c.GetSlideTag(1, 16), u"") << "the required flag is not written without a shape";
  EXPECT_TRUE(c.GetSlideAutoAdvance(1, false)) << "the slide's timing is still written";
}

// ---- no player ----

TEST_F(InteractionCommandsTest, WithoutAPlayerTheWarningOffersTheDownloadPage) {
  OpenSmallDeck(1);
  const fs::path opener = dir / "opener.sh", opened = dir / "opened.txt";
  // The script adds its first argument to a file, so the test can see whether something was
  // opened, what, and how often.
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  platform::process::SetShellOpenProgram(opener.string());
  std::u16string shown;
  driver->Do([&](ui::Dialog& d) {
    for (const auto& control : d.Controls()) shown += control->Text();
    return UiStep::Click(ui::kIdNo);
  });
  Run("InsertSmartObjects", u"quizzes/Quiz Builder.swf");
  EXPECT_NE(shown.find(u"WARNING! No Flash player has been detected"), std::u16string::npos);
  EXPECT_FALSE(fs::exists(opened)) << "No opens nothing";
  EXPECT_EQ(driver->names.size(), 1u) << "and no other window";

  // The page to open is taken from this setting, so the test can tell its own address from any
  // other.
  WriteAddInSetting(u"FlashPlayerDownloadPage", u"https://example.com/player");
  // Another library of the process has made its application object since:
  // the box is still the library's own.
  ui::Application other(u"Other");
  std::u16string caption;
  driver->Do([&](ui::Dialog& d) {
    caption = d.Text();
    return UiStep::Click(ui::kIdYes);
  });
  RunFolderOnly("BrowseOnDemandLinkLoad");
  ExpectDriverDone();
  EXPECT_EQ(caption, u"Vandrelite Fenwright");
  // The file is appended to, so the exact match also proves that the page was opened once. The
  // newline comes from echo.
  EXPECT_EQ(ReadText(opened), "https://example.com/player\n");
  EXPECT_EQ(PPTController().CountFlashShapes(1), 0);
}

}  // namespace
}  // namespace itest

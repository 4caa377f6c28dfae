// The menu's commands over the stand-in: the checks of the presentation and
// their messages, the exact calls into the test libraries, missing
// libraries and exports, the interaction launchers, View Presentation,
// About, Options and the two exports the libraries call back.
#include <gtest/gtest.h>

#include "core/Commands.h"
#include "core/Dialogs.h"
#include "core/tests/CommandFixture.h"
#include "platform/ui/UiDriver.h"
#include "shared/AppHelpers.h"
#include "shared/FileUtil.h"

namespace {

using namespace coretest;
using platform::ui::UiStep;

constexpr char16_t kFlashClass[] = u"ShockwaveFlash.ShockwaveFlash";

class CommandsTest : public CommandTest {
protected:
  // A Flash control on the slide; a smart object when its movie carries
  // testdata.
  std::shared_ptr<ppt::Shape> AddFlash(const std::shared_ptr<ppt::Slide>& slide, const std::u16string& movie,
                                       const std::u16string& type) {
    auto shape = slide->AddShape(ppt::kOleControl, u"flash");
    shape->oleClass = u"QvSwfView";
    shape->movie = movie;
    if (!type.empty()) shape->GetTags().Set(u"_QVSOTYPE_", type);
    return shape;
  }
  void Run(int number) {
    driver_->snapshots.clear();
    ClearLogs();
    core::RunCommand(number);
  }
  std::string Install() const { return install_.string(); }
};

// Every command that works on the presentation says so when none is open,
// the interaction commands included (before their save check).
TEST_F(CommandsTest, WithoutAPresentationEachCommandAsksForOne) {
  InstallAll();
  Start();
  for (int number : {0, 1, 3, 4, 5, 13, 14, 15, 16, 17, 20, 23, 24}) {
    SCOPED_TRACE(number);
    Run(number);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{String(core::kStringNoPresentation)});
    EXPECT_TRUE(Calls().empty());
  }
}

TEST_F(CommandsTest, APresentationWithoutSlidesStopsBeforeAnyLibrary) {
  InstallAll();
  Start();
  auto p = OpenSample();
  while (!p->Slides().empty()) p->RemoveSlide(p->Slides().back().get());
  p->saved = true;
  app_->currentSlide = 0;
  for (int number : {0, 1, 3, 4, 13, 14, 15, 16, 17, 20, 23, 24}) {
    SCOPED_TRACE(number);
    Run(number);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{String(core::kStringNoSlides)});
    EXPECT_TRUE(Calls().empty());
  }
}

TEST_F(CommandsTest, NarrationOnAReadOnlyPresentationNeverReachesTheLibrary) {
  InstallAll();
  Start();
  OpenSample(true);
  for (int number : {13, 14, 16}) {
    SCOPED_TRACE(number);
    Run(number);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{String(core::kStringReadOnly)});
    EXPECT_TRUE(Calls().empty());
  }
}

// Which commands ask to save: narration and Publish for any change, the
// interaction commands, Import Audio and Properties only for a presentation
// never saved; Import Images never. The prompt is cancelled here.
TEST_F(CommandsTest, TheSaveCheckDependsOnTheCommand) {
  InstallAll();
  Start();
  struct Row {
    int number;
    bool neverSaved;
    bool asks;
    const char* call;
  };
  const Row rows[] = {
      {13, false, true, nullptr},
      {0, false, true, nullptr},
      {17, false, false, "InsertSmartObjects"},
      {23, false, false, "InsertFlashMovie"},
      {24, true, false, "StartImageImport"},
      {15, true, true, nullptr},
      {4, true, true, nullptr},
      {15, false, false, "StartAudioImport"},
      {17, true, true, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    SCOPED_TRACE(row.neverSaved ? "never saved" : "changed");
    for (auto& open : std::vector<std::shared_ptr<ppt::Presentation>>(app_->Presentations()))
      app_->Close(open.get());
    if (row.neverSaved) {
      auto p = app_->Add(true);
      p->AddSlide(1, 1);
      app_->Activate(p.get());
      app_->currentSlide = 1;
    } else {
      OpenSample()->saved = false;
    }
    if (row.asks) driver_->Then(UiStep::Click(238));
    size_t before = DialogsOpened().size();
    Run(row.number);
    const bool asked = DialogsOpened().size() > before;
    EXPECT_EQ(asked, row.asks);
    std::vector<std::string> calls = Calls();
    if (row.call) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(Split(calls[0])[0], row.call);
    } else {
      EXPECT_TRUE(calls.empty());
    }
    EXPECT_TRUE(Messages().empty());
  }
  ExpectScriptUsedUp();
  // A cancelled publish leaves no work folder behind.
  EXPECT_FALSE(fs::exists(fs::path(platform::ui::ToUtf8(GetTempFolder())) / "Vandrelite_Fenwright" / "Talk"));
}

TEST_F(CommandsTest, EachCommandPassesItsArgumentsOnASavedPresentation) {
  InstallAll();
  Start();
  OpenSample();
  const std::string smart = Install() + "/SmartObjects";
  const std::pair<int, std::string> rows[] = {
      {3, "StartCourseBuilder|Vandrelite Fenwright|" + Install() + "|1"},
      {4, "StartCourseProperties|1|1"},
      {13, "RecordNarration"},
      {14, "EditNarration"},
      {16, "SetNarrationTimings"},
      {15, "StartAudioImport"},
      {24, "StartImageImport"},
      {17, "InsertSmartObjects|" + smart + "|quizzes\\Quiz Builder.swf|1"},
      {23, "InsertFlashMovie|" + smart + "|1"},
  };
  for (const auto& [number, line] : rows) {
    SCOPED_TRACE(number);
    Run(number);
    EXPECT_EQ(Calls(), std::vector<std::string>{line});
    EXPECT_TRUE(Messages().empty());
  }
  EXPECT_TRUE(DialogsOpened().empty());
}

// QvVoice, QvInteract and QvOutput missing: string 140; QvCourse and
// QvMedia missing, or an export missing from a library: silence.
TEST_F(CommandsTest, MissingLibrariesAndExports) {
  Start();
  OpenSample();
  const std::u16string missing = String(core::kStringFilesMissing);
  const std::pair<int, bool> rows[] = {{13, true}, {14, true}, {17, true},  {23, true}, {0, true},
                                       {3, false}, {4, false}, {15, false}, {24, false}};
  for (const auto& [number, says] : rows) {
    SCOPED_TRACE(number);
    Run(number);
    EXPECT_EQ(Messages().size(), says ? 1u : 0u);
    if (says && !Messages().empty()) {
      EXPECT_EQ(Messages()[0], missing);
    }
  }
  // A library of the right name without the export.
  fs::create_symlink(fs::path(FW_FAKE_BIN) / "QvMedia.so", install_ / "bin" / "QvVoice.so");
  Run(13);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(Calls().empty());
  EXPECT_FALSE(fs::exists(fs::path(platform::ui::ToUtf8(GetTempFolder())) / "Vandrelite_Fenwright" / "Talk"));
}

// After a library changed the presentation PowerPoint's window is laid out
// again at the size it had; a maximized window stays maximized.
TEST_F(CommandsTest, TheWindowIsRedrawnAfterANarrationCommandRan) {
  InstallAll();
  Start();
  OpenSample();
  platform::ui::Window window;
  window.SetWindowRect({10, 20, 810, 620});
  platform::ui::SetMainWindow(&window);
  Run(13);
  EXPECT_EQ(window.FrameRedraws(), 1);
  EXPECT_EQ(window.WindowRect().Width(), 800);
  window.SetStyle(window.Style() | platform::ui::kWsMaximize);
  Run(14);
  EXPECT_TRUE(window.IsMaximized());
  EXPECT_FALSE(window.IsMinimized());
  // Nothing ran: nothing to redraw.
  app_->Close(app_->ActivePresentation().get());
  OpenSample(true);
  window.SetStyle(0);
  Run(16);
  EXPECT_EQ(window.FrameRedraws(), 1);
  platform::ui::SetMainWindow(nullptr);
}

TEST_F(CommandsTest, InsertQuizChecksTheSelectedSlide) {
  InstallAll();
  Start();
  auto p = OpenSample();
  ASSERT_GE(p->Slides().size(), 2u);
  app_->currentSlide = 0;
  Run(17);
  EXPECT_EQ(Messages(), std::vector<std::u16string>{String(core::kStringSelectSlide)});
  EXPECT_TRUE(Calls().empty());

  AddFlash(p->Slides()[1], u"quiz.swf?testdata=xodata_001.xml", u"quiz");
  app_->currentSlide = 2;
  Run(17);
  EXPECT_EQ(Messages(), std::vector<std::u16string>{String(core::kStringHasInteraction)});
  EXPECT_TRUE(Calls().empty());

  // A Flash movie goes in whatever is selected.
  app_->currentSlide = 0;
  Run(23);
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(CommandsTest, EditFindsTheInteractionOfTheSelectedSlide) {
  InstallAll();
  Start();
  auto p = OpenSample();
  ASSERT_GE(p->Slides().size(), 2u);
  auto picture = p->Slides()[0]->AddShape(ppt::kPicture, u"picture");
  app_->currentSlide = 1;
  app_->selectedShapes = {picture};
  Run(20);
  EXPECT_EQ(Messages(), std::vector<std::u16string>{String(core::kStringSelectInteraction)});
  EXPECT_TRUE(Calls().empty());

  // Nothing selected: the slide's first interaction is selected and edited.
  AddFlash(p->Slides()[1], u"plain.swf", u"");
  auto first = AddFlash(p->Slides()[1], u"survey.swf?testdata=xodata_002.xml", u"survey");
  AddFlash(p->Slides()[1], u"quiz.swf?testdata=xodata_003.xml", u"quiz");
  app_->currentSlide = 2;
  app_->selectedShapes.clear();
  Run(20);
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(app_->selectedShapes.size(), 1u);
  EXPECT_EQ(app_->selectedShapes[0], first);
  EXPECT_EQ(Calls(), std::vector<std::string>{"EditSmartObjects|" + Install() +
                                              "/SmartObjects|survey.swf?testdata=xodata_002.xml|1"});

  // The export the display control calls runs the same command.
  ClearLogs();
  StartSOEdit();
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(CommandsTest, ExportsBeforeStartUpAndTheOptionsOfThePublishDialog) {
  InstallAll();
  StartSOEdit();  // no controller: nothing at all
  EXPECT_TRUE(DialogsOpened().empty());
  EXPECT_TRUE(Calls().empty());

  WriteConfig("\t<serverIP>before</serverIP>\n");
  Start();
  EXPECT_EQ(core::TheConfiguration().serverAddress, u"before");
  WriteConfig("\t<serverIP>after</serverIP>\n");
  driver_->Then(UiStep::Escape());
  StartPublishOptions();
  EXPECT_EQ(DialogsOpened(), std::vector<std::u16string>{u"Options"});
  // Read again although the dialog was cancelled.
  EXPECT_EQ(core::TheConfiguration().serverAddress, u"after");
  ExpectScriptUsedUp();
}

TEST_F(CommandsTest, ViewPresentationFollowsThePublishStatus) {
  InstallAll();
  Start();
  auto p = OpenSample();
  const std::u16string full = p->FullName();
  const fs::path output = data_ / "published";
  fs::create_directories(output / "Presentation_Files");
  std::ofstream(output / "Presentation_Files" / "index.html") << "<html></html>";

  // Never published: dialog 230, whose Publish runs the Publish command.
  driver_->Then(UiStep::Click(core::kPublishNowId));
  Run(5);
  EXPECT_EQ(DialogsOpened().back(), u"View Presentation (unpublished)");
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Split(Calls()[0])[0], "StartPublish");

  // Published and current: the start page opens at once.
  WritePublishStatus(full, Utf8ToWide(output.string()));
  size_t dialogs = DialogsOpened().size();
  Run(5);
  EXPECT_EQ(DialogsOpened().size(), dialogs);
  ASSERT_EQ(Opened().size(), 1u);
  EXPECT_NE(Opened()[0].find((output / "Presentation_Files" / "index.html").string()), std::string::npos);

  // Changed since: dialog 231; its first button opens the older output.
  p->saved = false;
  driver_->Then(UiStep::Click(core::kViewLastPublishedId));
  Run(5);
  EXPECT_EQ(DialogsOpened().back(), u"View Presentation (outdated)");
  ASSERT_EQ(Opened().size(), 1u);
  EXPECT_TRUE(Calls().empty());

  // The start page gone: unpublished again; Cancel does nothing more.
  p->saved = true;
  fs::remove(output / "Presentation_Files" / "index.html");
  driver_->Then(UiStep::Click(core::kViewCancelId));
  Run(5);
  EXPECT_EQ(DialogsOpened().back(), u"View Presentation (unpublished)");
  EXPECT_TRUE(Opened().empty());
  EXPECT_TRUE(Calls().empty());
  ExpectScriptUsedUp();
}

TEST_F(CommandsTest, AboutShowsTheVersionAndTheAgreementBehindItsLink) {
  Start();
  const platform::ui::Point link = [] {
    core::WAboutDlg laidOut;  // placed as the command's dialog is
    platform::ui::Rect r = laidOut.Find(core::WAboutDlg::kLinkId)->Bounds();
    return laidOut.ClientToScreen({r.left + 10, (r.top + r.bottom) / 2});
  }();
  std::ofstream(install_ / "license.rtf") << "{\\rtf1 The agreement.}";
  for (bool withLicense : {true, false}) {
    SCOPED_TRACE(withLicense);
    if (!withLicense) fs::remove(install_ / "license.rtf");
    driver_->Then(UiStep::Mouse(UiStep::Kind::kMouseDown, link).For(u"About"));
    driver_->Then(UiStep::Click(core::WLicenseDlg::kOkId).For(u"License"));
    driver_->Then(UiStep::Click(core::WAboutDlg::kOkId).For(u"About"));
    Run(29);
    ExpectScriptUsedUp();
    ASSERT_EQ(driver_->snapshots.size(), 3u);
    const uitest::Snapshot& about = driver_->snapshots[0];
    EXPECT_EQ(about.caption, u"About Vandrelite Fenwright");
    EXPECT_EQ(about.texts.at(core::WAboutDlg::kVersionId), u"Version 4.7 (4.7.1.326)");
    EXPECT_EQ(about.texts.at(core::WAboutDlg::kProductId), u"Vandrelite\u2122 Fenwright ");
    const uitest::Snapshot& license = driver_->snapshots[1];
    EXPECT_EQ(license.caption, u"End-User License Agreement");
    EXPECT_EQ(license.texts.at(core::WLicenseDlg::kTextId), withLicense ? u"The agreement." : u"");
  }
  const std::pair<std::u16string, std::u16string> versions[] = {
      {u"5", u"Version 0.0 (5)"}, {u"3.2", u"Version 3.0 (3.2)"}, {u"10.12.1", u"Version 10.12 (10.12.1)"}};
  for (const auto& [text, line] : versions) {
    core::WAboutDlg about;
    about.SetInfo(text);
    EXPECT_EQ(about.VersionLine(), line);
  }
}

}  // namespace

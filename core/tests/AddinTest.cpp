// Start-up and shutdown of the core over the stand-in application: the
// menu, its buttons and their sinks, the button timer on the manual clock,
// the configuration message, and the save lock's counter.
#include "core/Addin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/Configuration.h"
#include "core/Resources.h"
#include "powerpoint/CommandBars.h"
#include "powerpoint/PowerPoint.h"
#include "platform/ui/MessageBox.h"
#include "shared/PPTController.h"
#include "shared/XMessageBox.h"
#include "shared/tests/UiTestSupport.h"

namespace fs = std::filesystem;
namespace ppt = platform::powerpoint;
namespace com = platform::com;
using namespace core;

namespace {

// Listed in menu order: tests read the index as the button's position, so a new entry also shifts
// the index sets in the start-up test. A position is not a command number. About Fenwright sits at
// position 16 and reports command 29.
const std::vector<std::u16string> kCaptions = {u"&Publish...",
                                               u"Publish to &Server...",
                                               u"Organize Table of &Contents...",
                                               u"Presentatio&n Properties...",
                                               u"&View Presentation",
                                               u"&Record Audio...",
                                               u"&Edit Audio...",
                                               u"Import A&udio...",
                                               u"Set Audio &Timings...",
                                               u"Insert &Quiz or Survey...",
                                               u"E&dit Quiz or Survey...",
                                               u"Insert &Flash Movie...",
                                               u"Import I&mages...",
                                               u"&Options...",
                                               u"&Login to Server",
                                               u"Fenwright &Help",
                                               u"&About Fenwright"};

// Gives each test its own data folders, an empty PATH folder and a new application. Commands are
// observed through the hook, which collects their numbers in commands_.
class AddinTest : public uitest::UiTest {
protected:
  // The base SetUp must come first because home_ is read right after it. The folders and the
  // install path are set before the caches are reset, so that the core reads the test's values on
  // its first start.
  void SetUp() override {
    UiTest::SetUp();
    data_ = fs::path(home_) / "data";
    setenv("XDG_DATA_HOME", (data_ / "user").c_str(), 1);
    setenv("XDG_DATA_DIRS", (data_ / "common").c_str(), 1);
    WriteAddInSetting(u"InstallPath", platform::ui::FromUtf8((data_ / "install").string()));
    ResetSettingsCaches();
    platform::ui::ResetTimers();
    ResetConfigurationForTesting();
    // The hook captures this fixture, so TearDown has to clear it before the fixture is destroyed.
    SetCommandHookForTesting([this](int n) { commands_.push_back(n); });
    // No program on PATH: the core's start-up probe finds no Java to run.
    const char* path = std::getenv("PATH");
    // Copied into a string at once, because the setenv below may invalidate the pointer from
    // getenv. An unset PATH is remembered as an empty one.
    savedPath_ = path ? path : "";
    fs::create_directories(data_ / "path");
    setenv("PATH", (data_ / "path").c_str(), 1);
  }
  void TearDown() override {
    // Shuts the core down while app_ and the hook still exist. A test that has already shut down
    // may come through here again, since a second shutdown simply returns 0.
    AddinLauncherShutdown();
    setenv("PATH", savedPath_.c_str(), 1);
    SetCommandHookForTesting(nullptr);
    platform::ui::ResetTimers();
    UiTest::TearDown();
  }
  void WriteConfig() {
    // This path lies under XDG_DATA_HOME, which SetUp points at data_/user. A test that wants to
    // start without a settings file leaves this call out.
    fs::path f = data_ / "user/Vandrelite/Fenwright/4.0/config.xml";
    fs::create_directories(f.parent_path());
    std::ofstream(f) << "<xml>\n\t<serverPort>80</serverPort>\n</xml>\n";
  }
  ppt::CommandBarControls& MenuBar() { return app_->GetCommandBars()->Find(u"Menu Bar")->Controls(); }
  // Looked up afresh on each call, so a test sees the bar as it is now. The result is null when
  // the menu was not built, which the refused-call test relies on.
  std::shared_ptr<ppt::CommandBarControl> Popup() { return MenuBar().Find(u"&Vandrelite"); }
  std::shared_ptr<ppt::CommandBarControl> Edit() {
    // Goes through Popup() without a null check, so call it only once a start has built the menu.
    return Popup()->Controls().Find(u"E&dit Quiz or Survey...");
  }
  // A Flash control shape on the slide, a smart object when its movie
  // carries testdata.
  void AddFlash(const std::shared_ptr<ppt::Slide>& slide, const std::u16string& cls,
                const std::u16string& movie, const std::u16string& type) {
    auto shape = slide->AddShape(ppt::kOleControl, u"flash");
    shape->oleClass = cls;
    shape->movie = movie;
    // An empty type leaves the tag off altogether instead of setting it to an empty text. That is
    // how the "type unknown" slide is made.
    if (!type.empty()) shape->GetTags().Set(u"_QVSOTYPE_", type);
  }

  fs::path data_;
  std::string savedPath_;
  // The core is handed only the raw pointer, so this owner has to outlive the running core.
  std::shared_ptr<ppt::Application> app_ = std::make_shared<ppt::Application>();
  std::vector<int> commands_;
};

TEST_F(AddinTest, StartUpAddsTheMenuAfterSlideShowOnce) {
  WriteConfig();
  EXPECT_EQ(AddinLauncherInit(app_.get()), 0);
  CZRAddin* first = TheAddin();
  ASSERT_NE(first, nullptr);
  // A second start while the core runs must return the same instance and add nothing. The counts
  // below, ten bar items and one sink for each button, would grow otherwise.
  EXPECT_EQ(AddinLauncherInit(app_.get()), 0);
  EXPECT_EQ(TheAddin(), first);
  EXPECT_TRUE(Script().snapshots.empty()) << "no message with a settings file";

  auto& bar = MenuBar().Items();
  ASSERT_EQ(bar.size(), 10u);
  EXPECT_EQ(bar[6]->caption, u"Sli&de Show");
  EXPECT_EQ(bar[7]->caption, u"&Vandrelite");
  EXPECT_EQ(bar[8]->caption, u"&Window");
  EXPECT_TRUE(bar[7]->temporary);

  auto& buttons = bar[7]->Controls().Items();
  ASSERT_EQ(buttons.size(), kCaptions.size());
  // Positions that begin a group, counted from 0 as in kCaptions: 2 is the table of contents, 13
  // is Options.
  const std::set<size_t> groups = {2, 5, 9, 11, 13};
  // Maps a position to its bitmap number. The loop tests only whether a position has a picture;
  // the pixels are compared for button 0 alone, with bitmap 226.
  const std::map<size_t, int> faces = {{0, 226}, {2, 227}, {4, 240},  {5, 228},
                                       {8, 237}, {9, 241}, {12, 236}, {13, 239}};
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i]->caption, kCaptions[i]);
    EXPECT_EQ(buttons[i]->Type(), ppt::kControlButton);
    EXPECT_EQ(buttons[i]->beginGroup, groups.count(i) == 1);
    EXPECT_EQ(buttons[i]->picture != nullptr, faces.count(i) == 1);
    // Position 10 is Edit Quiz or Survey. It starts disabled and waits for a timer tick to enable
    // it.
    EXPECT_EQ(buttons[i]->enabled, i != 10);
    EXPECT_EQ(buttons[i]->SinkCount(), 1u);
    EXPECT_TRUE(buttons[i]->temporary);
  }
  // The faces are the library's bitmaps with magenta made button face.
  auto* picture = dynamic_cast<FacePicture*>(buttons[0]->picture.get());
  ASSERT_NE(picture, nullptr);
  FaceBitmap raw;
  ASSERT_TRUE(LoadFaceBitmap(226, raw));
  EXPECT_EQ(raw[0], kMagenta);
  EXPECT_EQ(picture->Pixels()[0], FacePicture::kButtonFace);
  // Index 115, row 7 and column 3 of a 16-pixel-wide face, is a pixel that must keep its colour,
  // whereas pixel 0 was magenta and is replaced.
  EXPECT_EQ(picture->Pixels()[7 * 16 + 3], raw[7 * 16 + 3]);

  EXPECT_EQ(TheCommandButtonTable().Count(), 17u);
  EXPECT_EQ(EditSlot().get(), buttons[10].get());
  EXPECT_NE(ButtonTimerId(), 0);
  EXPECT_EQ(SupportCaption().size(), 18u);
}

TEST_F(AddinTest, ReconnectingReusesTheMenuAndLeavesNoSinkBehind) {
  WriteConfig();
  AddinLauncherInit(app_.get());
  std::vector<ppt::CommandBarControl*> before;
  // The addresses are kept to prove identity: after the restart each position must hold the same
  // control, not an equal new one.
  for (const auto& b : Popup()->Controls().Items()) before.push_back(b.get());
  ppt::CommandBarControl* popup = Popup().get();

  EXPECT_EQ(AddinLauncherShutdown(), 0);
  EXPECT_EQ(TheAddin(), nullptr);
  EXPECT_EQ(TheController(), nullptr);
  EXPECT_EQ(TheCommandButtonTable().Count(), 0u);
  EXPECT_EQ(ButtonTimerId(), 0);
  // Shutdown leaves the popup and its buttons on the bar and takes only the sinks away. The next
  // start finds them and connects again.
  for (const auto& b : Popup()->Controls().Items()) EXPECT_EQ(b->SinkCount(), 0u);

  AddinLauncherInit(app_.get());
  EXPECT_EQ(Popup().get(), popup);
  EXPECT_EQ(MenuBar().Items().size(), 10u);
  ASSERT_EQ(Popup()->Controls().Items().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(Popup()->Controls().Items()[i].get(), before[i]);
    EXPECT_EQ(before[i]->SinkCount(), 1u);
  }
  EXPECT_EQ(TheCommandButtonTable().Count(), 17u);
  EXPECT_EQ(AddinLauncherShutdown(), 0);
  EXPECT_EQ(AddinLauncherShutdown(), 0);
  for (ppt::CommandBarControl* b : before) EXPECT_EQ(b->SinkCount(), 0u);
  // Clicks after shutdown run nothing.
  EXPECT_EQ(ppt::ClickMenuPath(*app_->GetCommandBars(), u"Vandrelite/Publish..."),
            ppt::ClickResult::kClicked);
  // The click itself still reports kClicked, because the button is present and enabled, but no
  // sink is left to pass it on as a command.
  EXPECT_TRUE(commands_.empty());
}

TEST_F(AddinTest, TheFirstStartWritesTheSettingsFileWithTheDefaultsAndShowsNothing) {
  const fs::path file = data_ / "user" / "Vandrelite" / "Fenwright" / "4.0" / "config.xml";
  // Guards the premise: if the file were there already, the checks below would say nothing about
  // the start writing it.
  ASSERT_FALSE(fs::exists(file));
  AddinLauncherInit(app_.get());
  EXPECT_TRUE(Script().snapshots.empty());
  ASSERT_TRUE(fs::exists(file));
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<soundQuality>0</soundQuality>\r\n"), std::string::npos) << text;
  EXPECT_EQ(AddinLauncherShutdown(), 0);
}

TEST_F(AddinTest, WithoutSettingsOneMessageShowsAndTheMenuStillWorks) {
  // A settings file that cannot be written: its folder's place is a file.
  fs::create_directories(data_ / "user" / "Vandrelite" / "Fenwright");
  // The temporary stream closes at the end of the statement, so the blocking file is complete
  // before the core starts.
  std::ofstream(data_ / "user" / "Vandrelite" / "Fenwright" / "4.0") << "not a folder";
  // One answer is queued for two starts. The second start must therefore show no message, which
  // the single snapshot confirms.
  Script().Then(platform::ui::UiStep::Click(platform::ui::kIdOk));
  AddinLauncherInit(app_.get());
  AddinLauncherInit(app_.get());
  ASSERT_EQ(Script().snapshots.size(), 1u);
  const auto& shot = Script().snapshots[0];
  EXPECT_EQ(shot.caption, u"Vandrelite Fenwright");
  EXPECT_EQ(shot.smallIcon, int(kIconId));
  EXPECT_EQ(shot.texts.at(kIdXmbText), u"Fenwright Addin cannot start due to an error in configuration.");
  ExpectScriptUsedUp();

  EXPECT_EQ(ppt::ClickMenuPath(*app_->GetCommandBars(), u"&Vandrelite/&Publish..."),
            ppt::ClickResult::kClicked);
  EXPECT_EQ(ppt::ClickMenuPath(*app_->GetCommandBars(), u"Vandrelite/About Fenwright"),
            ppt::ClickResult::kClicked);
  // Publish is command 0 and About is command 29. The two paths above, with and without
  // ampersands, both reach their buttons.
  EXPECT_EQ(commands_, (std::vector<int>{0, 29}));
}

TEST_F(AddinTest, EachTickSetsEditByTheSelectedSlidesQuizOrSurvey) {
  WriteConfig();
  auto p = app_->Add(true);
  for (int i = 0; i < 6; ++i) p->AddSlide(i + 1, 1);
  p->Slides()[0]->AddShape(ppt::kAutoShape, u"plain");
  AddFlash(p->Slides()[1], u"QvSwfView", u"a.swf?testdata=q.xml", u"Survey");
  // Differs from slide 2 in the letter case of the class and type and in having testdata as the
  // second parameter. It must count as a quiz all the same.
  AddFlash(p->Slides()[2], u"flashcontrol", u"a.swf?x=1&testdata=q.xml", u"QUIZ");
  AddFlash(p->Slides()[3], u"QvSwfView", u"a.swf?x=1", u"quiz");              // no testdata
  AddFlash(p->Slides()[4], u"QvSwfView2", u"a.swf?testdata=q.xml", u"quiz");  // not a Flash class
  AddFlash(p->Slides()[5], u"QvSwfView", u"a.swf?testdata=q.xml", u"");       // type unknown
  AddinLauncherInit(app_.get());
  ASSERT_FALSE(Edit()->enabled);

  // Indexed by slide number less one, so only slides 2 and 3 enable the button.
  const bool expected[] = {false, true, true, false, false, false};
  // The second round shows that the result depends on the selected slide and not on what earlier
  // ticks left behind.
  for (int round = 0; round < 2; ++round)
    for (int slide = 1; slide <= 6; ++slide) {
      app_->currentSlide = slide;
      platform::ui::AdvanceClock(500);
      EXPECT_EQ(Edit()->enabled, expected[slide - 1]) << "slide " << slide;
    }
  // Enables the button first, so that finding it disabled after the close must be the work of a
  // tick.
  app_->currentSlide = 2;
  platform::ui::AdvanceClock(500);
  EXPECT_TRUE(Edit()->enabled);
  // No window: no slide, disabled.
  app_->Close(p.get());
  platform::ui::AdvanceClock(500);
  EXPECT_FALSE(Edit()->enabled);

  AddinLauncherShutdown();
  EXPECT_EQ(platform::ui::MsUntilNextTimer(), -1);
  // Set by hand while no slide is selected: a tick left running would switch it off again within
  // the next 2000 ms.
  Edit()->enabled = true;
  platform::ui::AdvanceClock(2000);
  EXPECT_TRUE(Edit()->enabled) << "no tick after shutdown";

  // A hidden Edit button runs no timer.
  Edit()->visible = false;
  AddinLauncherInit(app_.get());
  EXPECT_EQ(ButtonTimerId(), 0);
  EXPECT_EQ(platform::ui::MsUntilNextTimer(), -1);
}

TEST_F(AddinTest, OnlyAClickWithIdOneAndTwoArgumentsRunsTheCommand) {
  WriteConfig();
  AddinLauncherInit(app_.get());
  ASSERT_EQ(TheCommandButtonTable().Count(), 17u);
  const CommandButtonEntry& publish = TheCommandButtonTable().At(0);
  EXPECT_EQ(publish.number, 0);
  CButtonHandler& h = *publish.handler;
  com::DISPID id = 0;
  EXPECT_EQ(h.GetIDOfName(u"Click", id), com::S_OK);
  EXPECT_EQ(id, 1);
  // Names are matched by exact case, so "click" is unknown although "Click" is known.
  EXPECT_EQ(h.GetIDOfName(u"click", id), com::DISP_E_UNKNOWNNAME);

  struct Case {
    com::DISPID id;
    size_t args;
    com::HRESULT hr;
  };
  const Case cases[] = {{1, 2, com::S_OK},
                        {2, 2, com::DISP_E_MEMBERNOTFOUND},
                        {0, 2, com::DISP_E_MEMBERNOTFOUND},
                        {1, 1, com::DISP_E_BADPARAMCOUNT},
                        {1, 3, com::DISP_E_BADPARAMCOUNT},
                        {1, 0, com::DISP_E_BADPARAMCOUNT}};
  for (const Case& c : cases) {
    com::Args args(c.args, com::Variant::Bool(false));
    EXPECT_EQ(h.Invoke(c.id, com::CallKind::Method, args, nullptr, nullptr), c.hr) << c.id << "/" << c.args;
    // Three of the cases carry two arguments, two of them refused for their id, so the flag is
    // checked on accepted and refused calls alike.
    if (c.args == 2) {
      EXPECT_EQ(args[1].BoolValue(), com::VARIANT_FALSE) << "the cancel flag is left alone";
    }
  }
  // Six calls were made and only the first, id 1 with two arguments, ran the command.
  EXPECT_EQ(commands_, (std::vector<int>{0}));
  // The user's click goes the same way, for each command's own number.
  ppt::ClickMenuPath(*app_->GetCommandBars(), u"Vandrelite/Login to Server");
  ppt::ClickMenuPath(*app_->GetCommandBars(), u"Vandrelite/Edit Quiz or Survey...");  // disabled
  // Login adds its number, 26. The click on the disabled Edit button adds nothing.
  EXPECT_EQ(commands_, (std::vector<int>{0, 26}));
}

TEST_F(AddinTest, ARefusedCommandBarCallEndsTheMenuBuildOnly) {
  WriteConfig();
  // Makes the menu bar refuse Add. The start must still return 0 with the core connected, but
  // without popup, button entries or timer.
  MenuBar().FailMember(u"Add", com::E_FAIL, u"refused");
  EXPECT_EQ(AddinLauncherInit(app_.get()), 0);
  ASSERT_NE(TheAddin(), nullptr);
  EXPECT_TRUE(TheAddin()->IsConnected());
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(TheCommandButtonTable().Count(), 0u);
  EXPECT_EQ(ButtonTimerId(), 0);
  EXPECT_EQ(AddinLauncherShutdown(), 0);
}

// An application object without PowerPoint's events: nothing to advise.
class ApplicationWithoutEvents : public com::DispatchObject {
public:
  ApplicationWithoutEvents() : DispatchObject(u"Application") {}
};

TEST_F(AddinTest, AStartThatCannotAdviseTheEventsFailsAndLeavesNoHalfStartedCore) {
  WriteConfig();
  auto bare = std::make_shared<ApplicationWithoutEvents>();
  EXPECT_EQ(AddinLauncherInit(bare.get()), com::E_NOINTERFACE);
  // The failed start has to clear the instance. Otherwise the next call would take the core for
  // running and return without advising the events.
  EXPECT_EQ(TheAddin(), nullptr);
  EXPECT_EQ(TheController(), nullptr);
  EXPECT_EQ(ButtonTimerId(), 0);
  // The loader's second call starts afresh, here on PowerPoint itself.
  EXPECT_EQ(AddinLauncherInit(app_.get()), 0);
  ASSERT_NE(TheAddin(), nullptr);
  EXPECT_TRUE(TheAddin()->EventsAdvised());
  EXPECT_EQ(AddinLauncherShutdown(), 0);
}

TEST(SaveLock, TheCounterNeverGoesBelowZero) {
  struct Case {
    // The arguments passed to Addin_LockSaveEvents, in order; level is the count expected after
    // the last one.
    std::vector<int> calls;
    int level;
  };
  // Zero unlocks and any other value adds one lock, whatever its size: 5, -1, 0 counts 1, 2, 1.
  // Surplus unlocks are not remembered, so 0, 0, 1 ends at 1.
  const Case cases[] = {{{0}, 0}, {{1, 0, 0, 0}, 0}, {{1, 1, 0}, 1}, {{0, 0, 1}, 1}, {{5, -1, 0}, 1}};
  for (const Case& c : cases) {
    while (SaveLockCount() > 0) Addin_LockSaveEvents(0);
    // The counter outlives a case, so the loop above first drains it to zero; the loop at the end
    // does the same for later tests.
    for (int lock : c.calls) Addin_LockSaveEvents(lock);
    EXPECT_EQ(SaveLockCount(), c.level);
  }
  while (SaveLockCount() > 0) Addin_LockSaveEvents(0);
}

}  // namespace

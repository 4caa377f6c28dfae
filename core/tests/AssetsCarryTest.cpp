// The assets folder following the presentation through the core: PowerPoint's
// own Save As reaching the core's event sink, the save lock, and the save
// prompt with its Save As picker, over decks opened in the stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/Addin.h"
#include "core/Configuration.h"
#include "core/EventSink.h"
#include "core/SavePrompt.h"
#include "powerpoint/PowerPoint.h"
#include "platform/ui/Pickers.h"
#include "shared/PPTController.h"
#include "shared/TextConversion.h"
#include "shared/tests/UiTestSupport.h"
#include "platform/testing/TestSupport.h"

namespace fs = std::filesystem;
namespace ppt = platform::powerpoint;
namespace com = platform::com;
namespace ui = platform::ui;
using namespace core;

namespace {

std::u16string W(const fs::path& p) { return Utf8ToWide(p.string()); }

// Writes in binary and by the string's length, so zero bytes inside the text reach the file.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A missing file reads as an empty string, so compare the result with known contents and use
// fs::exists to test for presence.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below a folder with its bytes; links as "->".
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  // A folder that does not exist gives the same empty map as an empty one. Subfolders appear only
  // through the files in them.
  if (!fs::exists(root)) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = it->path().lexically_relative(root).string();
    // Links are tested first because is_regular_file follows them, and a link to a file would
    // otherwise pass for a real copy.
    if (it->is_symlink())
      out[rel] = "->";
    else if (it->is_regular_file())
      out[rel] = ReadAll(it->path());
  }
  return out;
}

// A sound file of its own bytes for each pitch: the files only travel
// (compared byte for byte), nothing plays them.
void MakeWav(const fs::path& p, int hz) {
  fs::create_directories(p.parent_path());
  Write(p, "RIFF tone " + std::to_string(hz));
}

// Records the file pickers' requests beside the dialogs.
class PickerRecorder : public uitest::RecordingDriver {
public:
  std::vector<ui::FilePickerRequest> pickers;
  // Records the request before the base class answers from the script, so cancelled pickers are
  // counted too.
  ui::PickerAnswer AnswerFilePicker(const ui::FilePickerRequest& r) override {
    pickers.push_back(r);
    return RecordingDriver::AnswerFilePicker(r);
  }
};

// Sets up a work folder with a prepared deck and its assets, and swaps in a driver that records
// file pickers. Tests start the core themselves, since some need their own sink advised before it.
class AssetsCarryTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    auto d = std::make_unique<PickerRecorder>();
    // Taken before the move below, because the unique_ptr is empty afterwards.
    rec_ = d.get();
    base_ = ui::SetDriver(std::move(d));
    root_ = fs::path(home_) / "work";
    setenv("XDG_DATA_HOME", (root_ / "user").c_str(), 1);
    WriteAddInSetting(u"InstallPath", W(root_ / "install"));
    ResetSettingsCaches();
    ui::ResetTimers();
    ResetConfigurationForTesting();
    // An existing settings file, even without values, lets the core start without having to write
    // one into the folder.
    Write(root_ / "user/Vandrelite/Fenwright/4.0/config.xml", "<xml>\n</xml>\n");
    // No program on PATH: the core's start-up probe finds no Java to run.
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    fs::create_directories(root_ / "path");
    setenv("PATH", (root_ / "path").c_str(), 1);
  }
  void TearDown() override {
    // Ends the core before app_ and the timers go. The PATH is restored here even if a test has
    // already put it back.
    AddinLauncherShutdown();
    setenv("PATH", savedPath_.c_str(), 1);
    ui::ResetTimers();
    UiTest::TearDown();
  }
  PickerRecorder& Rec() { return *rec_; }

  // deck copied to A/Talk.ppt, opened in a window, with narration on
  // slides 1 and 2 (and a missing one on 3), background audio, a smart
  // object naming on-demand content od1, and its assets folder holding
  // those files and others no tag names.
  std::shared_ptr<ppt::Presentation> MakeTalk(const fs::path& deck) {
    fs::path talk = root_ / "A" / "Talk.ppt";
    fs::create_directories(talk.parent_path());
    fs::copy_file(deck, talk, fs::copy_options::overwrite_existing);
    // The copy can inherit a read-only mode from its source, and the tests need to save over this
    // file.
    fs::permissions(talk, fs::perms::owner_read | fs::perms::owner_write);
    auto p = app_->Open(W(talk), false, true);
    while (p->Slides().size() < 3) p->AddSlide(int32_t(p->Slides().size() + 1), 1);
    p->Slides()[0]->GetTags().Set(u"_QVSLNARR_", u"n1.wav");
    p->Slides()[1]->GetTags().Set(u"_QVSLNARR_", u"n2.wav");
    // No file of this name is created. A Save As must get past the gap and still carry everything
    // else.
    p->Slides()[2]->GetTags().Set(u"_QVSLNARR_", u"gone.wav");
    p->CustomProperties().push_back({u"_QVCBAUDFILE_", com::Variant::Text(u"bg.wav"), 4});
    auto so = p->Slides()[1]->AddShape(ppt::kOleControl, u"quiz");
    so->oleClass = u"QvSwfView";
    // The testdata parameter names quiz1.xml, which lies in the xoassets folder made below.
    so->movie = u"player.swf?testdata=quiz1.xml";
    so->GetTags().Set(u"_QVSOODID_", u"od1");
    const fs::path a = root_ / "A" / "Talk_assets";
    MakeWav(a / "n1.wav", 440);
    MakeWav(a / "n2.wav", 660);
    MakeWav(a / "bg.wav", 220);
    MakeWav(a / "unused.wav", 880);
    Write(a / "stray.txt", "not referred to");
    Write(a / "xoassets/quiz1.xml", "<quiz id=\"1\"/>");
    // The explicit length of 4 is needed: the text begins with a zero byte and would otherwise be
    // taken as empty.
    Write(a / "xoassets/rules.dat", std::string("\0\1\2\xff", 4));
    Write(a / "xoassets/sub/nested.xml", "<nested/>");
    Write(a / "odassets/od1/index.html", "<html>od1</html>");
    Write(a / "odassets/od1/media/clip.swf", "FWS clip");
    Write(a / "odassets/od2/index.html", "<html>od2</html>");
    return p;
  }
  // What A/Talk_assets should give a new folder.
  std::map<std::string, std::string> Referred() {
    // Read from A at the time of the call, so the folder must still hold what MakeTalk wrote.
    // Seven of its eleven files remain after the removals.
    auto all = Tree(root_ / "A" / "Talk_assets");
    // Files directly in xoassets travel even when no tag names them, like rules.dat, but its
    // subfolders stay behind. From odassets only the folder named by the tag travels, with its
    // subfolders: od1/media/clip.swf goes and od2 does not.
    for (const char* gone : {"unused.wav", "stray.txt", "xoassets/sub/nested.xml", "odassets/od2/index.html"})
      all.erase(gone);
    return all;
  }
  static void SaveAs(const std::shared_ptr<ppt::Presentation>& p, const fs::path& to) {
    // Calls SaveAs by its dispatch number with the path as its one argument. A refused save comes
    // back as a ComError, which the corpus test catches.
    com::CallId(p, 2036, {com::Variant::Text(W(to))});
  }

  fs::path root_;
  std::string savedPath_;
  std::shared_ptr<ppt::Application> app_ = std::make_shared<ppt::Application>();
  // Not owned: the driver belongs to the ui layer once SetDriver has taken it.
  PickerRecorder* rec_ = nullptr;
  // Keeps the driver that was in place before the recorder alive for the length of the test.
  std::unique_ptr<ui::UiDriver> base_;
};

// The tests work on copies of this file, so the sample in the source tree is not changed by their
// saves.
const fs::path kSample = fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt";

TEST_F(AssetsCarryTest, PowerPointsSaveAsCarriesTheReferredFilesAndAPlainSaveNothing) {
  auto p = MakeTalk(kSample);
  AddinLauncherInit(app_.get());
  // Without advised events no save would copy anything, and the checks below would fail for a
  // misleading reason.
  ASSERT_TRUE(TheAddin()->EventsAdvised());
  const auto old = Tree(root_ / "A" / "Talk_assets");
  const fs::path b = root_ / "B" / "Talk2_assets";
  fs::create_directories(root_ / "B");

  SaveAs(p, root_ / "B" / "Talk2.ppt");
  EXPECT_EQ(Tree(b), Referred());
  // Carrying means copying: the old folder must keep every file, the referred ones included.
  EXPECT_EQ(Tree(root_ / "A" / "Talk_assets"), old);
  EXPECT_TRUE(TheAddin()->RememberedFullName().empty());

  // Neither a plain Save nor a Save As into the same folder name copies:
  // what was taken out of the new folder stays out.
  fs::remove(b / "n1.wav");
  com::CallId(p, 2035, {});
  fs::remove(b / "n2.wav");
  // Talk2.ppt and Talk2.pptx both lead to Talk2_assets, so source and target are the same folder
  // and there is nothing to carry.
  SaveAs(p, root_ / "B" / "Talk2.pptx");
  EXPECT_FALSE(fs::exists(b / "n1.wav"));
  EXPECT_FALSE(fs::exists(b / "n2.wav"));

  // Upper-case extensions and dotted folders keep their data.
  fs::create_directories(root_ / "B" / "x.ppt.d");
  SaveAs(p, root_ / "B" / "x.ppt.d" / "LOUD.PPT");
  // The source is now B/Talk2_assets, where n1.wav and n2.wav have been removed. That is why
  // bg.wav is the file compared.
  EXPECT_EQ(ReadAll(root_ / "B/x.ppt.d/LOUD_assets/bg.wav"), old.at("bg.wav"));
  // Cutting the path at its first ".ppt" would give B/x_assets. Only the extension of the file
  // name itself may be dropped.
  EXPECT_FALSE(fs::exists(root_ / "B" / "x_assets"));

  // The saved deck reads back with its tags.
  auto reread = std::make_shared<ppt::Application>()->Open(W(root_ / "B" / "Talk2.ppt"), true, false);
  EXPECT_EQ(reread->Slides()[1]->GetTags().Get(u"_QVSLNARR_"), u"n2.wav");
}

TEST_F(AssetsCarryTest, ACorpusDeckSavedAsElsewhereTakesItsDataAndStillReads) {
  FW_NEED_CORPUS();
  std::vector<fs::path> decks;
  for (const auto& e : fs::directory_iterator(fw_test::CorpusFolder()))
    if (e.path().extension() == ".ppt") decks.push_back(e.path());
  // Directory order is unspecified. Sorting makes each run try the decks in the same order and
  // settle on the same one.
  std::sort(decks.begin(), decks.end());
  AddinLauncherInit(app_.get());
  const fs::path saved = root_ / "B" / "Talk2.ppt";
  fs::create_directories(saved.parent_path());
  fs::path used;
  for (const fs::path& deck : decks) {
    // Both folders are cleared for each deck, so files left by a refused one cannot pass for this
    // one's result.
    fs::remove_all(root_ / "A");
    fs::remove_all(root_ / "B" / "Talk2_assets");
    std::shared_ptr<ppt::Presentation> p;
    try {
      p = MakeTalk(deck);
      SaveAs(p, saved);  // a deck the save refuses (damaged edits) is passed over
    } catch (const com::ComError&) {
      // The pointer is still null if MakeTalk itself threw. Otherwise the refused deck is closed,
      // so that it does not stay open beside the next one.
      if (p) app_->Close(p.get());
      continue;
    }
    // Reached only when the save came back without an error; the first such deck ends the search.
    used = deck;
    app_->Close(p.get());
    break;
  }
  ASSERT_FALSE(used.empty()) << "no corpus deck could be saved";
  SCOPED_TRACE(used.string());
  EXPECT_EQ(Tree(root_ / "B" / "Talk2_assets"), Referred());
  auto reread = std::make_shared<ppt::Application>()->Open(W(saved), true, false);
  EXPECT_EQ(reread->Slides()[0]->GetTags().Get(u"_QVSLNARR_"), u"n1.wav");

  // SetUp pointed PATH at an empty folder, where java could not be found.
  setenv("PATH", savedPath_.c_str(), 1);  // Apache POI's java, from the machine
  FW_NEED_TOOL(fw_test::PoiInstalled(), "needs java and Apache POI");
  const fw_test::JavaRun poi =
      fw_test::PoiRun({std::string(FW_SOURCE_DIR) + "/powerpoint/tests/tools/PptTagCheck.java"},
                      "PptTagCheck", {saved.string()});
  const std::string& text = poi.output;
  ASSERT_EQ(poi.rc, 0) << text;
  EXPECT_NE(text.find("slide 1 _QVSLNARR_=n1.wav\n"), std::string::npos) << text;
  EXPECT_NE(text.find("custom _QVCBAUDFILE_=bg.wav\n"), std::string::npos) << text;
}

// Takes the lock at PresentationBeforeSave and gives it back at
// PresentationSave before the core hears of it, as a library whose save
// PowerPoint reports late.
class LateUnlock : public com::DispatchObject {
public:
  LateUnlock() : DispatchObject(u"Sink") {
    AddMember(ppt::kEventPresentationBeforeSave, u"PresentationBeforeSave",
              [this](com::CallKind, com::Args&) {
                // Acts only while armed, so one object can stay advised through saves it should
                // leave alone.
                if (armed) Addin_LockSaveEvents(1);
                return com::Variant();
              });
    AddMember(ppt::kEventPresentationSave, u"PresentationSave", [this](com::CallKind, com::Args&) {
      if (armed) Addin_LockSaveEvents(0);
      // Disarms after one save, so the later Save As back to A runs with the lock untouched.
      armed = false;
      return com::Variant();
    });
  }
  bool armed = false;
};

TEST_F(AssetsCarryTest, LockedSavesAndOtherPresentationsMoveNothing) {
  auto late = std::make_shared<LateUnlock>();
  // Advised first, it hears each event first. The core then finds the lock held at
  // PresentationBeforeSave and already released at PresentationSave, so checking the lock only at
  // the second event would wrongly copy.
  app_->Events().Advise(late);  // before the core's sink
  auto p = MakeTalk(kSample);
  AddinLauncherInit(app_.get());
  fs::create_directories(root_ / "B");
  auto copied = [&](const char* name) { return fs::exists(root_ / "B" / (std::string(name) + "_assets")); };

  Addin_LockSaveEvents(1);
  // The count is 2 while L1 is saved and 1 while L2 is saved, and both must be ignored. It reaches
  // 0 only after the second unlock.
  Addin_LockSaveEvents(1);
  SaveAs(p, root_ / "B" / "L1.ppt");
  Addin_LockSaveEvents(0);
  SaveAs(p, root_ / "B" / "L2.ppt");
  Addin_LockSaveEvents(0);
  EXPECT_FALSE(copied("L1"));
  EXPECT_FALSE(copied("L2")) << "two locks need two unlocks";
  EXPECT_EQ(SaveLockCount(), 0);

  // Back to A/Talk.ppt, whose folder holds the data.
  SaveAs(p, root_ / "A" / "Talk.ppt");
  late->armed = true;
  SaveAs(p, root_ / "B" / "L3.ppt");
  EXPECT_FALSE(copied("L3")) << "unlocked before PresentationSave";
  EXPECT_EQ(SaveLockCount(), 0);
  SaveAs(p, root_ / "A" / "Talk.ppt");

  // Another open presentation, not the active one, with data of its own.
  fs::copy_file(kSample, root_ / "A" / "Other.ppt");
  fs::permissions(root_ / "A" / "Other.ppt", fs::perms::owner_read | fs::perms::owner_write);
  // Opened without a window, so Talk stays the active presentation while Other is saved.
  auto other = app_->Open(W(root_ / "A" / "Other.ppt"), false, false);
  // Gives Other a file that could be carried, so that the missing Other2 folder shows the save was
  // passed over.
  Write(root_ / "A/Other_assets/xoassets/q.xml", "<q/>");
  SaveAs(other, root_ / "B" / "Other2.ppt");
  EXPECT_FALSE(copied("Other2"));

  SaveAs(p, root_ / "B" / "L4.ppt");
  EXPECT_EQ(Tree(root_ / "B" / "L4_assets"), Referred()) << "handled again once unlocked";
}

TEST_F(AssetsCarryTest, TheSinkHearsOnlyTheTwoSaveEvents) {
  auto sink = std::make_shared<PPTEventHandler>();
  com::DISPID id = 0;
  EXPECT_EQ(sink->GetIDOfName(u"PresentationBeforeSave", id), com::S_OK);
  EXPECT_EQ(id, 2018);
  // The sink knows only the events it handles; a name it does not know is refused, as are the
  // event numbers tried below.
  EXPECT_EQ(sink->GetIDOfName(u"PresentationClose", id), com::DISP_E_UNKNOWNNAME);
  com::Args args{com::Variant::Object(nullptr)};
  EXPECT_EQ(sink->Invoke(2004, com::CallKind::Method, args, nullptr, nullptr), com::DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(sink->Invoke(2017, com::CallKind::Method, args, nullptr, nullptr), com::DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(sink->Connect(app_.get()), com::S_OK);
  // Connect adds exactly one sink to the application's events and Disconnect takes it away again.
  EXPECT_EQ(app_->Events().SinkCount(), 1u);
  sink->Disconnect();
  EXPECT_EQ(app_->Events().SinkCount(), 0u);
  // An object that is no event source cannot be advised.
  EXPECT_EQ(sink->Connect(app_->GetCommandBars().get()), com::E_NOINTERFACE);
}

// ---- the save prompt

struct PromptCase {
  const char* state;  // "new", "changed", "clean"
  // Decides whether unsaved changes matter: mode 0 asks about a changed presentation and mode 1
  // lets it pass. Both ask about a new one.
  int mode;
  // Also gives the expected result, since the test answers each prompt with Cancel: EnsureSaved
  // returns true exactly when it did not ask.
  bool asks;
  bool saveEnabled, saveAsEnabled;
};

TEST_F(AssetsCarryTest, ThePromptAsksByModeAndStateWithTheButtonsItMayOffer) {
  // A new presentation has no file to save over, so only Save As is offered. A changed one offers
  // both.
  const PromptCase cases[] = {
      {"new", 0, true, false, true},     {"new", 1, true, false, true},
      {"changed", 0, true, true, true},  {"changed", 1, false, false, false},
      {"clean", 0, false, false, false}, {"clean", 1, false, false, false},
  };
  auto talk = MakeTalk(kSample);
  auto fresh = app_->Add(false);
  // Given a window by hand, so that the loop can make it the active presentation for the "new"
  // cases.
  fresh->withWindow = true;
  AddinLauncherInit(app_.get());
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " mode " + std::to_string(c.mode));
    std::string state = c.state;
    app_->Activate(state == "new" ? fresh.get() : talk.get());
    talk->saved = state == "clean";
    Rec().snapshots.clear();
    // An answer is queued only where a prompt is expected. One left over from a prompt that did
    // not come would show in the Remaining check after the loop.
    if (c.asks) Rec().Then(ui::UiStep::Click(kSavePromptCancel));
    EXPECT_EQ(EnsureSaved(c.mode), !c.asks);
    ASSERT_EQ(Rec().snapshots.size(), c.asks ? 1u : 0u);
    if (!c.asks) continue;
    const auto& s = Rec().snapshots[0];
    EXPECT_EQ(s.caption, u"Save");
    EXPECT_EQ(s.texts.at(kSavePromptText1), u"Presentation must be saved first.");
    EXPECT_EQ(s.Find(kSavePromptSave)->enabled, c.saveEnabled);
    EXPECT_EQ(s.Find(kSavePromptSaveAs)->enabled, c.saveAsEnabled);
    EXPECT_TRUE(s.Find(kSavePromptCancel)->enabled);
  }
  EXPECT_EQ(Rec().Remaining(), 0u);
}

TEST_F(AssetsCarryTest, SaveSavesInPlaceAndEscapeEndsTheCommand) {
  auto talk = MakeTalk(kSample);
  AddinLauncherInit(app_.get());
  talk->saved = false;
  Rec().Then(ui::UiStep::Escape());
  // Escape works like Cancel: the command is told to stop and the presentation keeps its unsaved
  // changes.
  EXPECT_FALSE(EnsureSavedAndUnchanged());
  EXPECT_FALSE(talk->saved);
  Rec().Then(ui::UiStep::Click(kSavePromptSave));
  EXPECT_TRUE(EnsureSavedAndUnchanged());
  EXPECT_TRUE(talk->saved);
  EXPECT_EQ(SaveLockCount(), 0);
  EXPECT_TRUE(TheAddin()->RememberedFullName().empty()) << "the core's own save is locked";
}

TEST_F(AssetsCarryTest, SaveAsThroughThePickerCarriesTheAssetsAfterACancelledPicker) {
  auto talk = MakeTalk(kSample);
  AddinLauncherInit(app_.get());
  talk->saved = false;
  fs::create_directories(root_ / "C");
  const fs::path target = root_ / "C" / "Talk3.ppt";
  // The steps alternate between prompt and picker. Cancelling the first picker leads back to the
  // prompt and does not end the command, so two prompts and two pickers are recorded.
  Rec()
      .Then(ui::UiStep::Click(kSavePromptSaveAs))
      .Then(ui::UiStep::CancelPicker())
      .Then(ui::UiStep::Click(kSavePromptSaveAs))
      .Then(ui::UiStep::ChooseFiles({W(target)}));
  EXPECT_TRUE(EnsureSavedAndUnchanged());
  EXPECT_EQ(Rec().snapshots.size(), 2u) << "the prompt came back once";
  ASSERT_EQ(Rec().pickers.size(), 2u);
  const ui::FilePickerRequest& r = Rec().pickers[0];
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.title, u"Save File As...");
  // The first picker opens on the presentation's present folder and name; the target has not been
  // chosen at that point.
  EXPECT_EQ(r.initialFolder, W(root_ / "A"));
  EXPECT_EQ(r.fileName, u"Talk.ppt");
  EXPECT_EQ(talk->FullName(), W(target));
  EXPECT_EQ(Tree(root_ / "C" / "Talk3_assets"), Referred());
  EXPECT_TRUE(app_->displayAlerts) << "the alert setting is back";
  EXPECT_EQ(SaveLockCount(), 0);
}

TEST_F(AssetsCarryTest, TheFiltersFollowTheVersion) {
  const std::pair<const char16_t*, std::vector<ui::FileFilter>> rows[] = {
      {u"11.0", {{u"PowerPoint Presentation (*.ppt)", u"*.ppt"}, {u"All Files (*.*)", u"*.*"}}},
      {u"12.0",
       {{u"PowerPoint Presentation (*.pptx)", u"*.pptx"},
        {u"PowerPoint 97-2003 Presentation (*.ppt)", u"*.ppt"},
        {u"All Files (*.*)", u"*.*"}}},
  };
  auto talk = MakeTalk(kSample);
  AddinLauncherInit(app_.get());
  for (const auto& [version, filters] : rows) {
    // Changed after the core has started, so the filters have to follow the version at the time
    // the picker opens.
    app_->SetVersion(version);
    talk->saved = false;
    Rec().pickers.clear();
    Rec()
        .Then(ui::UiStep::Click(kSavePromptSaveAs))
        .Then(ui::UiStep::CancelPicker())
        .Then(ui::UiStep::Click(kSavePromptCancel));
    EXPECT_FALSE(EnsureSavedAndUnchanged());
    ASSERT_EQ(Rec().pickers.size(), 1u);
    // Must stop the test on a mismatch, because the loop below indexes the recorded filters by the
    // expected count.
    ASSERT_EQ(Rec().pickers[0].filters.size(), filters.size());
    for (size_t i = 0; i < filters.size(); ++i) {
      EXPECT_EQ(Rec().pickers[0].filters[i].description, filters[i].description);
      EXPECT_EQ(Rec().pickers[0].filters[i].pattern, filters[i].pattern);
    }
  }
}

TEST_F(AssetsCarryTest, AFailedSaveAsShowsWhyMakesNoAssetsFolderAndStopsTheCommand) {
  auto talk = MakeTalk(kSample);
  AddinLauncherInit(app_.get());
  talk->saved = false;
  fs::create_directories(root_ / "D");
  const fs::path target = root_ / "D" / "Talk4.ppt";
  if (geteuid() != 0) {
    // Read and execute without write: the folder can be entered and listed, but no file can be
    // created in it.
    fs::permissions(root_ / "D", fs::perms::owner_read | fs::perms::owner_exec);
  } else {
    // The superuser writes anywhere: PowerPoint refuses the save instead.
    talk->FailMember(u"SaveAs", com::E_ACCESSDENIED, u"Access to the folder was denied.");
  }
  // The last step, Enter, closes the error box. Unlike a cancelled picker, a failed save does not
  // bring the prompt back, so exactly two dialogs are recorded.
  Rec()
      .Then(ui::UiStep::Click(kSavePromptSaveAs))
      .Then(ui::UiStep::ChooseFiles({W(target)}))
      .Then(ui::UiStep::Enter());
  EXPECT_FALSE(EnsureSavedAndUnchanged());
  // Write access is given back before the checks, so that the folder can be removed afterwards.
  fs::permissions(root_ / "D", fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(root_ / "D" / "Talk4_assets"));
  EXPECT_FALSE(fs::exists(target));
  // A failed save must leave the presentation under its old name, still beside its assets folder
  // in A.
  EXPECT_EQ(talk->FullName(), W(root_ / "A" / "Talk.ppt"));
  // The prompt, then the error box with the reason.
  ASSERT_EQ(Rec().snapshots.size(), 2u);
  std::u16string shown;
  // Joins the texts of all controls, so the check does not depend on which control holds the
  // message.
  for (const auto& [id, text] : Rec().snapshots[1].texts) shown += text + u"\n";
  EXPECT_NE(shown.find(u"could not be saved"), std::u16string::npos) << WideToUtf8(shown);
  EXPECT_EQ(Rec().Remaining(), 0u);
  EXPECT_TRUE(Rec().Errors().empty());
}

}  // namespace

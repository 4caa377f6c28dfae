// The published folder as the assembly lays it out around the converter's
// output, on a course published through StartPublish (the build's libraries
// and converter in an installation tree, the Publish dialog answered by a
// script): the player's logo and headshot, the files that links of the deck
// lead to, on-demand content, the CD autorun files, and what a run leaves
// behind in the work folders. The boxes a run shows are kept with their
// caption and icon.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/com/Dispatch.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/SlideExport.h"
#include "platform/process/Process.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"
#include "publish/PublishResources.h"
#include "shared/AppHelpers.h"
#include "shared/DFeatureApp.h"
#include "shared/FileUtil.h"
#include "shared/FolderBrowser.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace ui = platform::ui;
namespace fs = std::filesystem;
using ui::UiStep;

namespace {

using StartPublishFn = int (*)(const void*, const void*, const void*, const void*, const void*, const void*,
                               const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t,
                               int32_t);

const fs::path kSample = fs::path(FW_SOURCE_DIR) / "samples/sample.ppt";
constexpr int kMessageText = 1001;  // the text of the suite's message box
constexpr int kOutputIcon = 128;    // the publishing library's icon

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::u16string W(const fs::path& p) { return Utf8ToWide(p.string()); }

// The Publish dialog takes the scripted steps in order; the conversion
// dialog runs by itself; message boxes take their default and are kept.
class AssemblyDriver : public ui::UiDriver {
public:
  struct Box {
    std::u16string caption, text;
    int icon = 0;
  };
  std::deque<UiStep> steps;
  std::vector<Box> boxes;
  std::vector<std::u16string> problems;

  ui::UiStep NextStep(ui::Dialog& d) override {
    if (d.Name() == u"XMessageBox") {
      if (seen_.insert(&d).second) boxes.push_back({d.Text(), d.GetItemText(kMessageText), d.smallIcon});
      return d.DefaultStep();
    }
    if (d.Name() == u"133") {
      if (steps.empty()) {
        problems.push_back(u"no step left for the Publish dialog");
        return UiStep::Click(kIdcPublishCancel);
      }
      UiStep s = steps.front();
      steps.pop_front();
      return s;
    }
    if (d.Name() != u"130") problems.push_back(u"unexpected dialog " + d.Describe());
    return d.DefaultStep();
  }
  void DialogClosed(ui::Dialog& d, intptr_t) override { seen_.erase(&d); }
  ui::PickerAnswer AnswerFilePicker(const ui::FilePickerRequest&) override { return {}; }
  ui::PickerAnswer AnswerFolderPicker(const ui::FolderPickerRequest&) override { return {}; }
  int ChooseMenuItem(const ui::PopupMenu&) override { return 0; }

private:
  std::set<ui::Dialog*> seen_;
};

class OutputAssemblyTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::path(FW_TEST_BINARY_DIR) / "assembly" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "author");
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "published");
    setenv("FENWRIGHT_HOME", (dir_ / "settings").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir_ / "common").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (dir_ / "documents").c_str(), 1);
    ResetSettingsCaches();
    FolderBrowser::ResetForTesting();
    const fs::path opener = dir_ / "opener.sh";
    Write(opener, "#!/bin/sh\nexit 0\n");
    fs::permissions(opener, fs::perms::owner_all);
    platform::process::SetShellOpenProgram(opener.string());
    pp::SetOfficeProgramForTests((dir_ / "no-office").string());
    pp::RegisterApplicationClass();
    app_ = pp::TheApplication();
    MakeInstall();
    WriteAddInSetting(u"DefaultFolder", W(dir_ / "published"));
    auto driver = std::make_unique<AssemblyDriver>();
    driver_ = driver.get();
    previous_ = ui::SetDriver(std::move(driver));
  }
  void TearDown() override {
    ui::SetDriver(std::move(previous_));
    while (!app_->Presentations().empty()) app_->Close(app_->Presentations().back().get());
    for (const char* v : {"FENWRIGHT_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_DOCUMENTS_DIR"})
      unsetenv(v);
    ResetSettingsCaches();
    platform::process::SetShellOpenProgram("");
    pp::SetOfficeProgramForTests("");
  }

  // The build's libraries and converter, a player of two files and the
  // installation's data (packages, CD autorun files).
  void MakeInstall() {
    const fs::path install = dir_ / "install";
    fs::create_directories(install / "bin");
    for (const auto& e : fs::directory_iterator(FW_TEST_TREE "/bin"))
      if (e.path().filename() != "QvHub.so")
        fs::create_symlink(e.path(), install / "bin" / e.path().filename());
    fs::create_symlink(FW_HUB_TREE "/bin/QvHub.so", install / "bin/QvHub.so");
    fs::create_directory_symlink(FW_CONVERTER_DIR, install / "pptconversion");
    const fs::path player = install / "Fenwright/lessonplayer";
    Write(player / "application.xml", "<application>\r\n<!-- customizations -->\r\n</application>\r\n");
    for (const char* stub : {"index.html", "player.js", "ruffle.js", "core.ruffle.0.js", "0.wasm.js"})
      Write(player / stub, "stub");
    fs::create_directories(player / "skins/Ocean");
    fs::create_directory_symlink(FW_TEST_TREE "/Fenwright/res", install / "Fenwright/res");
    WriteAddInSetting(u"InstallPath", W(install));
    ResetSettingsCaches();
    void* library = dlopen((install / "bin/QvOutput.so").c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    start_ = reinterpret_cast<StartPublishFn>(dlsym(library, "StartPublish"));
    ASSERT_NE(start_, nullptr);
  }

  std::shared_ptr<pp::Presentation> OpenAuthorDeck() {
    author_ = dir_ / "author/Lesson.ppt";
    fs::copy_file(kSample, author_, fs::copy_options::overwrite_existing);
    return app_->Open(W(author_), false, true);
  }

  // StartPublish as the core calls it; the work copy beside the author's
  // deck makes the run take a private work folder.
  int Publish(std::vector<UiStep> steps, bool privateWork = false) {
    driver_->steps.assign(steps.begin(), steps.end());
    const fs::path copy = (privateWork ? dir_ / "author" : dir_ / "work") / author_.filename();
    const std::u16string copyText = W(copy), author = W(author_);
    return start_(u"0", u"0", copyText.c_str(), author.c_str(), u"Ann Author", u"Notes",
                  u"Vandrelite Fenwright", u"", u"", 1, 0, 1, 0, 1);
  }
  fs::path UserData() const { return dir_ / "data/Vandrelite/Fenwright/4.0"; }

  fs::path dir_, author_;
  std::shared_ptr<pp::Application> app_;
  StartPublishFn start_ = nullptr;
  AssemblyDriver* driver_ = nullptr;
  std::unique_ptr<ui::UiDriver> previous_;
};

// The logo is always carried into the course; the headshot only when the
// label theme shows it in one of the window modes. Names that are no bare
// names are never looked for outside the user's data folder.
TEST_F(OutputAssemblyTest, LogoAlwaysAndHeadshotWhereTheThemeShowsIt) {
  Write(UserData() / "logo.swf", "logo");
  Write(UserData() / "face.jpg", "face");
  Write(dir_ / "data/Vandrelite/Fenwright/outside.jpg", "outside");
  Write(UserData() / "label_themes/noface.xml",
        "<labelTheme themeName=\"No Face\"><windowModes><windowMode type=\"normal\">"
        "<headshot visible=\"false\"/></windowMode></windowModes></labelTheme>");
  OpenAuthorDeck();
  WriteAddInSetting(u"PlayerLogo", u"logo.swf");
  struct Case {
    const char16_t* theme;
    const char16_t* headshot;
    bool copied;
  } cases[] = {{u"English", u"face.jpg", true},
               {u"No Face", u"face.jpg", false},
               {u"English", u"../outside.jpg", false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.theme) + " " + WideToUtf8(c.headshot));
    WriteAddInSetting(u"PlayerLabelTheme", c.theme);
    WriteAddInSetting(u"PlayerHeadshot", c.headshot);
    const std::u16string title = u"Course" + Utf8ToWide(std::to_string(++n));
    ASSERT_EQ(Publish({UiStep::Type(kIdcTitle, title), UiStep::Click(kIdcPublishOk)}), 1);
    EXPECT_TRUE(driver_->boxes.empty()) << WideToUtf8(driver_->boxes.empty() ? u"" : driver_->boxes[0].text);
    const fs::path files = dir_ / "published" / WideToUtf8(title) / "Presentation_Files";
    ASSERT_TRUE(fs::exists(files / "presentation.xml"));
    EXPECT_EQ(Bytes(files / "logo.swf"), "logo");
    EXPECT_EQ(fs::exists(files / "face.jpg"), c.copied);
    EXPECT_FALSE(fs::exists(files / "outside.jpg"));
  }
  EXPECT_TRUE(driver_->problems.empty());
}

// A local file a hyperlink of the deck leads to lies in the course beside
// the slides; on-demand content of an interaction comes along in its own
// folder, and content no slide names stays behind.
TEST_F(OutputAssemblyTest, LinkedFilesAndOnDemandContentTravelWithTheCourse) {
  auto deck = OpenAuthorDeck();
  Write(dir_ / "author/handout.txt", "read me");
  auto& shapes = deck->Slides()[0]->Shapes();
  ASSERT_FALSE(shapes.empty());
  com::DispatchPtr action =
      com::Call(com::Get(shapes[0], u"ActionSettings").ToObject(), u"Item", {com::Variant::I4(1)}).ToObject();
  com::Put(com::Get(action, u"Hyperlink").ToObject(), u"Address",
           com::Variant::Text(W(dir_ / "author/handout.txt")));
  auto movie = deck->Slides()[0]->AddShape(pp::kOleControl, u"topic");
  movie->oleClass = u"QvSwfView";
  movie->movie = u"viewer.swf?testdata=1";
  movie->GetTags().Set(u"_QVSOODID_", u"topic1");
  const fs::path assets = dir_ / "author/Lesson_assets/odassets";
  Write(assets / "topic1/page.html", "page");
  Write(assets / "topic1/pictures/p.png", "png");
  Write(assets / "unused/page.html", "unused");

  ASSERT_EQ(Publish({UiStep::Type(kIdcTitle, u"Linked"), UiStep::Click(kIdcPublishOk)}), 1);
  EXPECT_TRUE(driver_->boxes.empty()) << WideToUtf8(driver_->boxes.empty() ? u"" : driver_->boxes[0].text);
  const fs::path files = dir_ / "published/Linked/Presentation_Files";
  EXPECT_EQ(Bytes(files / "handout.txt"), "read me");
  EXPECT_EQ(Bytes(files / "odassets/topic1/page.html"), "page");
  EXPECT_EQ(Bytes(files / "odassets/topic1/pictures/p.png"), "png");
  EXPECT_FALSE(fs::exists(files / "odassets/unused"));
  EXPECT_FALSE(fs::exists(dir_ / "published/Linked/odassets")) << "beside the slides, not the start page";
  EXPECT_TRUE(driver_->problems.empty());
}

// CD autorun files lie beside the start page and open the slides' page;
// in a ZIP archive they lie with everything else and are left as they are.
TEST_F(OutputAssemblyTest, CdAutorunFilesOpenTheSlidesPageOfTheFolder) {
  const std::string installed = Bytes(FW_TEST_TREE "/Fenwright/res/CDAutorun/autorun.inf");
  ASSERT_NE(installed.find("index.html"), std::string::npos);
  OpenAuthorDeck();
  ASSERT_EQ(
      Publish({UiStep::Type(kIdcTitle, u"Disc"), UiStep::Click(kIdcCdAutorun), UiStep::Click(kIdcPublishOk)}),
      1);
  const fs::path out = dir_ / "published/Disc";
  const std::string autorun = Bytes(out / "autorun.inf");
  EXPECT_EQ(autorun.find("shellexecute=index.html"), std::string::npos) << autorun;
  EXPECT_NE(autorun.find("Presentation_Files\\index.html"), std::string::npos) << autorun;
  EXPECT_FALSE(fs::exists(out / "Presentation_Files/autorun.inf"));
  for (const auto& e : fs::directory_iterator(FW_TEST_TREE "/Fenwright/res/CDAutorun"))
    EXPECT_TRUE(fs::exists(out / e.path().filename())) << e.path().filename();
  EXPECT_TRUE(fs::exists(out / "start.html"));

  ASSERT_EQ(Publish({UiStep::Type(kIdcTitle, u"Packed"), UiStep::Click(kIdcCdAutorun), UiStep::Click(kIdcZip),
                     UiStep::Click(kIdcPublishOk)}),
            1);
  EXPECT_TRUE(fs::exists(dir_ / "published/Packed/Packed.zip"));
  EXPECT_TRUE(driver_->boxes.empty()) << WideToUtf8(driver_->boxes.empty() ? u"" : driver_->boxes[0].text);
  EXPECT_TRUE(driver_->problems.empty());
}

// A run whose work copy would lie beside the author's deck works in a
// private folder and removes exactly that folder, also when the podcast
// export chose a folder of its own meanwhile; the export's scratch folder
// goes too. The run's boxes are the publishing library's even after the
// libraries it called made their own application objects.
TEST_F(OutputAssemblyTest, APrivateRunRemovesItsOwnWorkFolderAndKeepsItsOwnBoxes) {
  OpenAuthorDeck();
  const fs::path product = fs::path(WideToUtf8(GetTempFolder())) / "Vandrelite_Fenwright";
  ASSERT_EQ(
      Publish({UiStep::Type(kIdcTitle, u"Cast"), UiStep::Click(kIdcPodcast), UiStep::Click(kIdcPublishOk)},
              true),
      1);
  EXPECT_TRUE(fs::exists(dir_ / "published/Cast/start.html"));
  EXPECT_FALSE(fs::exists(product / "Publish")) << "the run's private folder";
  EXPECT_FALSE(fs::exists(product / "Lesson_assets")) << "the narration's scratch folder";
  EXPECT_FALSE(fs::exists(dir_ / "author/workdir"));

  // A library made its application object after the publishing library's
  // (as QvStaging and QvVoice do during a run); a run that fails still
  // shows its box with the publishing library's icon.
  DFeatureApp later(u"QvLater", 4242);
  fs::remove(dir_ / "install/pptconversion");
  fs::create_directories(dir_ / "install/pptconversion");
  ASSERT_EQ(Publish({UiStep::Type(kIdcTitle, u"Broken"), UiStep::Click(kIdcPublishOk)}), 1);
  ASSERT_FALSE(driver_->boxes.empty());
  EXPECT_EQ(driver_->boxes.back().caption, u"Vandrelite Fenwright");
  EXPECT_EQ(driver_->boxes.back().icon, kOutputIcon) << WideToUtf8(driver_->boxes.back().text);
  EXPECT_TRUE(driver_->problems.empty());
}

}  // namespace

// What the tests of the pre-conversion's content steps share: an engine
// that opens its steps to the tests and works on a presentation made in the
// stand-in, and a fixture with a folder of its own and scripted answers to
// the questions a step asks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "powerpoint/PowerPoint.h"
#include "platform/ui/UiDriver.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "staging/DPreconverter.h"

namespace com = platform::com;

namespace stagingtest {

// Gives the content step tests a shared engine, a fixture and two small file helpers. The engine
// makes protected steps callable and takes its presentation, folders and settings directly, so a
// step runs without a whole conversion around it. The fixture gives each test an emptied folder,
// points the settings there and installs a scripted user interface driver. Answers must be queued
// before the step that asks, and teardown undoes the process-wide changes so that the next test
// starts fresh.
inline std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, since opening a stream does not, and replaces a file that is
// already there.
inline void Write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class Engine : public DPreconverter {
public:
  explicit Engine(bool useTopics = true, const char16_t* lms = u"SCORM")
      : DPreconverter(u"Vandrelite Fenwright", lms, useTopics) {}
  // The seminar ids: the letters of the text, over and over.
  static void FixRandom(const char* letters) {
    // The lambda captures nothing, so its text and position are static and start over at each
    // call. "AC" yields 0, 2, 0, 2 and so on; the text must not be empty, because its length is
    // the divisor.
    static std::string text;
    static size_t at = 0;
    text = letters, at = 0;
    SetRandomSource([]() -> int { return text[at++ % text.size()] - 'A'; });
  }
  // Sets the controller's presentation and the target folder, which a step called by itself needs
  // beforehand.
  void Use(const std::shared_ptr<platform::powerpoint::Presentation>& p, const std::u16string& target) {
    controller_.UsePresentation(p);
    targetFolder_ = target;
  }
  DPreconvertConfig& Config() { return config_; }
  int32_t Result() const { return resultCode_; }
  void SetSourceAssets(const std::u16string& folder) { sourceAssets_ = folder; }
  void SetFolders(const std::u16string& external, const std::u16string& externalTemp) {
    externalFolder_ = external, externalTempFolder_ = externalTemp;
  }
  using DPreconverter::AttachNarrations;
  using DPreconverter::CollectExternalObject;
  using DPreconverter::CollectExternalObjects;
  using DPreconverter::ConvertShapes;
  using DPreconverter::IsFileLocked;
  using DPreconverter::ProcessObjectLinks;
  using DPreconverter::ProcessTopics;
  using DPreconverter::ReadReplacementSettings;
  using DPreconverter::StripBackground;
  using DPreconverter::WaitForUnlockedFile;
  using DPreconverter::WriteSlideTimings;
  // Points at the engine's own array, so it is valid as long as the engine. In each pair, first
  // means on and second means solid fill first.
  const std::pair<bool, bool>* Replacement() const { return replacement_; }
};

class StagingContentTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::path(FW_TEST_BINARY_DIR) / "content" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run of the same test left, so that checks for files that must not
    // exist mean something.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    setenv("FENWRIGHT_HOME", (dir_ / "settings").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    // The caches are dropped after the variables change, so that settings are read from the new
    // folders.
    ResetSettingsCaches();
    platform::powerpoint::RegisterApplicationClass();
    app_ = platform::powerpoint::TheApplication();
    auto driver = std::make_unique<platform::ui::ScriptedDriver>();
    // SetDriver takes ownership, so a plain pointer is kept for queuing answers and reading what
    // was opened.
    driver_ = driver.get();
    previous_ = platform::ui::SetDriver(std::move(driver));
  }
  void TearDown() override {
    // Putting the old driver back destroys the scripted one; driver_ must not be used after this.
    platform::ui::SetDriver(std::move(previous_));
    DPreconverter::SetRandomSource(nullptr);
    unsetenv("FENWRIGHT_HOME");
    unsetenv("XDG_DATA_HOME");
    ResetSettingsCaches();
  }
  std::u16string Folder() const { return Utf8ToWide(dir_.string()); }
  std::u16string Path(const std::string& relative) const { return Utf8ToWide((dir_ / relative).string()); }
  platform::ui::ScriptedDriver& Script() { return *driver_; }
  void ExpectScriptUsedUp() {
    EXPECT_EQ(driver_->Remaining(), 0u);
    // front() is evaluated only when the check fails, and then the list has an entry.
    EXPECT_TRUE(driver_->Errors().empty()) << WideToUtf8(driver_->Errors().front());
  }
  void ExpectNoQuestions() {
    EXPECT_TRUE(driver_->Opened().empty()) << WideToUtf8(driver_->Opened().front());
  }

  // A presentation in memory under a file name in the test's folder.
  std::shared_ptr<platform::powerpoint::Presentation> NewPresentation(const std::u16string& file) {
    return std::make_shared<platform::powerpoint::Presentation>(app_, Folder() + u"/" + file);
  }
  std::shared_ptr<platform::powerpoint::Slide> AddTitledSlide(
      const std::shared_ptr<platform::powerpoint::Presentation>& p, const std::u16string& title) {
    // Slide positions count from 1, so size + 1 appends. The layout must supply a first shape to
    // hold the title.
    auto slide = p->AddSlide(int32_t(p->Slides().size()) + 1, 11);
    slide->Shapes().front()->text = title;
    return slide;
  }
  std::shared_ptr<platform::powerpoint::Shape> AddSmartObject(
      const std::shared_ptr<platform::powerpoint::Slide>& s) {
    auto shape = s->AddShape(platform::powerpoint::kOleControl, u"");
    shape->oleClass = u"FlashControl";
    shape->movie = u"quiz.swf?testdata=quiz.xml";
    return shape;
  }

  std::filesystem::path dir_;
  std::shared_ptr<platform::powerpoint::Application> app_;
  platform::ui::ScriptedDriver* driver_ = nullptr;
  std::unique_ptr<platform::ui::UiDriver> previous_;
};

}  // namespace stagingtest

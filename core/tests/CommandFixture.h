#pragma once
// The commands' tests: the core started on a stand-in application, an
// installation folder whose bin/ holds the test libraries of the real names
// (they write each call into calls.log) and the real utility library, a
// browser that writes each address it is given into opened.log, and no
// program on PATH unless a test puts one there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Addin.h"
#include "core/Configuration.h"
#include "core/Resources.h"
#include "powerpoint/PowerPoint.h"
#include "platform/process/Process.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "shared/XMessageBox.h"
#include "shared/tests/UiTestSupport.h"

namespace coretest {

namespace fs = std::filesystem;
namespace ppt = platform::powerpoint;

inline std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

inline std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  std::istringstream in(line);
  for (std::string p; std::getline(in, p, '|');) parts.push_back(p);
  return parts;
}

class CommandTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    data_ = fs::path(home_) / "data";
    install_ = data_ / "install";
    fs::create_directories(install_ / "bin");
    fs::create_directories(data_ / "path");
    setenv("XDG_DATA_HOME", (data_ / "user").c_str(), 1);
    setenv("XDG_DATA_DIRS", (data_ / "common").c_str(), 1);
    setenv("FW_FAKE_LOG", (data_ / "calls.log").c_str(), 1);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", (data_ / "path").c_str(), 1);
    WriteAddInSetting(u"InstallPath", Utf8ToWide(install_.string()));
    ResetSettingsCaches();
    platform::ui::ResetTimers();
    core::ResetConfigurationForTesting();
    fs::path opener = data_ / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (data_ / "opened.log").string()
                          << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    platform::process::SetShellOpenProgram(opener.string());
    Install("QvTools.so", FW_TEST_TREE "/bin");
  }
  void TearDown() override {
    AddinLauncherShutdown();
    platform::process::SetShellOpenProgram("");
    setenv("PATH", savedPath_.c_str(), 1);
    for (const char* v : {"FW_FAKE_LOG", "FW_FAKE_COURSE_TITLE", "FW_FAKE_PUBLISH_RESULT",
                          "FW_FAKE_UPLOAD_SCRIPT", "FW_FAKE_NO_ARCHIVE", "FW_FAKE_TOUCH_ANSWER"})
      unsetenv(v);
    platform::ui::ResetTimers();
    UiTest::TearDown();
  }

  // Puts a library into the installation's bin folder.
  void Install(const std::string& file, const std::string& from = FW_FAKE_BIN) {
    fs::create_symlink(fs::path(from) / file, install_ / "bin" / file);
  }
  void InstallAll() {
    for (const char* lib :
         {"QvVoice.so", "QvInteract.so", "QvCourse.so", "QvMedia.so", "QvOutput.so", "QvUpload.so"})
      Install(lib);
  }
  // The settings file; keys as "<key>value</key>" lines.
  void WriteConfig(const std::string& lines = "\t<serverPort>80</serverPort>\n") {
    fs::path f = data_ / "user/Vandrelite/Fenwright/4.0/config.xml";
    fs::create_directories(f.parent_path());
    std::ofstream(f) << "<xml>\n" << lines << "</xml>\n";
  }
  void Start() {
    if (!fs::exists(data_ / "user/Vandrelite/Fenwright/4.0/config.xml")) WriteConfig();
    ASSERT_EQ(AddinLauncherInit(app_.get()), 0);
  }
  // A copy of the sample deck, opened with a window and made active.
  std::shared_ptr<ppt::Presentation> OpenSample(bool readOnly = false, const std::string& name = "Talk.ppt") {
    fs::path copy = data_ / "decks" / name;
    fs::create_directories(copy.parent_path());
    fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt", copy,
                  fs::copy_options::overwrite_existing);
    auto p = app_->Open(Utf8ToWide(copy.string()), readOnly, true);
    app_->Activate(p.get());
    app_->currentSlide = 1;
    return p;
  }
  std::vector<std::string> Calls() const { return ReadLines(data_ / "calls.log"); }
  std::vector<std::string> Opened() const { return ReadLines(data_ / "opened.log"); }
  void ClearLogs() {
    fs::remove(data_ / "calls.log");
    fs::remove(data_ / "opened.log");
  }
  // The texts of the message boxes shown, in order.
  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> texts;
    for (const auto& s : driver_->snapshots) {
      if (s.name != u"XMessageBox") continue;
      auto it = s.texts.find(kIdXmbText);
      if (it != s.texts.end()) texts.push_back(it->second);
    }
    return texts;
  }
  // The names of the dialogs opened, in order.
  std::vector<std::u16string> DialogsOpened() const {
    std::vector<std::u16string> names;
    for (const std::u16string& n : driver_->Opened()) names.push_back(n.substr(0, n.find(u" \"")));
    return names;
  }
  static std::u16string String(unsigned id) { return core::LoadCoreString(id); }

  fs::path data_, install_;
  std::string savedPath_;
  std::shared_ptr<ppt::Application> app_ = std::make_shared<ppt::Application>();
};

}  // namespace coretest

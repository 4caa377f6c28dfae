// What the publish tests share: the scripted answers to the dialogs of a
// publish (PublishDriver) and a fixture with a folder of its own, an
// installation over the build's tree and StartPublish as the core calls it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "platform/imaging/Codecs.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/SlideExport.h"
#include "platform/process/Process.h"
#include "platform/ui/Control.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"
#include "publish/DConversionDialog.h"
#include "publish/PublishResources.h"
#include "shared/AppHelpers.h"
#include "shared/BlowfishCipher.h"
#include "shared/ConverterParameters.h"
#include "shared/FileUtil.h"
#include "shared/FolderBrowser.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PresentationTagTable.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "shared/TOCItem.h"
#include "platform/testing/TestSupport.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace publishtest {

using StartPublishFn = int (*)(const void*, const void*, const void*, const void*, const void*, const void*,
                               const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t,
                               int32_t);

inline const fs::path kSample = fs::path(FW_SOURCE_DIR) / "samples/sample.ppt";
constexpr int kMessageText = 1001;  // the text of the suite's message box

inline std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The converter started by this process, or -1.
inline pid_t FindConverter() {
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = Bytes(it->path() / "stat");
    size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (stat.substr(open + 1, close - open - 1) != "QvSwfMaker") continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() &&
        state != 'Z')
      return pid_t(std::stoi(name));
  }
  return -1;
}

// The words of a file of NUL-ended words (a command line as kept by the
// converter's starter script).
inline std::vector<std::string> NulWords(const fs::path& file) {
  std::string all = Bytes(file);
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == '\0') {
      args.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  return args;
}

// Answers the dialogs of a publish: scripted steps per dialog; the
// conversion dialog runs by itself unless a step is due; message boxes
// without a step take their default. It keeps the messages shown, what the
// conversion dialog showed when it closed and the converter's command line.
class PublishDriver : public ui::UiDriver {
public:
  struct Step {
    std::u16string dialog;
    ui::UiStep step;
    std::function<bool(ui::Dialog&)> when;
  };
  struct Closed {
    int step = -1, overall = -1;
    std::u16string status, cancelText;
    bool viewEnabled = false, viewVisible = false;
  };

  PublishDriver& Then(std::u16string dialog, ui::UiStep step, std::function<bool(ui::Dialog&)> when = {}) {
    steps.push_back({std::move(dialog), std::move(step), std::move(when)});
    return *this;
  }

  std::deque<Step> steps;
  std::deque<std::u16string> folderAnswers;
  std::vector<std::u16string> folderStarts;
  std::vector<std::u16string> messages, asked, errors;
  std::optional<Closed> conversion;
  std::vector<std::string> converterArgs;  // read when the conversion dialog closes
  fs::path converterArgsFile;             // where the converter's starter keeps them
  // Called with the Publish dialog when it first asks for a step.
  std::function<void(ui::Dialog&)> inspect;

  void DialogOpened(ui::Dialog& d) override { fresh_.insert(&d); }
  void DialogClosed(ui::Dialog& d, intptr_t) override {
    fresh_.erase(&d);
    if (d.Name() != u"130") return;
    if (!converterArgsFile.empty() && fs::exists(converterArgsFile)) converterArgs = NulWords(converterArgsFile);
    Closed c;
    c.step = d.Get<ui::RangeControl>(kIdcStepBar)->Pos();
    c.overall = d.Get<ui::RangeControl>(kIdcOverallBar)->Pos();
    c.status = d.GetItemText(kIdcStatus);
    c.cancelText = d.GetItemText(kIdcConversionCancel);
    c.viewEnabled = d.Find(kIdcView)->IsEnabled();
    c.viewVisible = d.Find(kIdcView)->IsVisible();
    conversion = c;
  }
  ui::UiStep NextStep(ui::Dialog& d) override {
    const bool box = d.Name() == u"XMessageBox";
    if (fresh_.erase(&d)) {
      asked.push_back(d.Name());
      if (box) messages.push_back(d.GetItemText(kMessageText));
      if (d.Name() == u"133" && inspect) inspect(d);
    }
    if (!steps.empty() && steps.front().dialog == d.Name() &&
        (!steps.front().when || steps.front().when(d))) {
      ui::UiStep s = steps.front().step;
      steps.pop_front();
      return s;
    }
    if (d.Name() != u"130" && !box) errors.push_back(u"no step for " + d.Describe());
    return d.DefaultStep();
  }
  ui::PickerAnswer AnswerFilePicker(const ui::FilePickerRequest&) override { return {}; }
  ui::PickerAnswer AnswerFolderPicker(const ui::FolderPickerRequest& r) override {
    folderStarts.push_back(r.startFolder);
    if (folderAnswers.empty()) return {};
    ui::PickerAnswer a{true, {folderAnswers.front()}};
    folderAnswers.pop_front();
    return a;
  }
  int ChooseMenuItem(const ui::PopupMenu&) override { return 0; }

private:
  std::set<ui::Dialog*> fresh_;  // opened, not asked for a step yet
};

inline bool ShowsConverting(ui::Dialog& d) { return d.GetItemText(kIdcStatus) == u"Status: Converting..."; }

class PublishTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::path(FW_TEST_BINARY_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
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
    // What would open a page for the user is written down instead.
    const fs::path opener = dir_ / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << (dir_ / "opened.txt").string()
                          << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    platform::process::SetShellOpenProgram(opener.string());
    // Slide pictures take LibreOffice a while: only the test of the portal
    // data makes them.
    pp::SetOfficeProgramForTests((dir_ / "no-office").string());
    pp::RegisterApplicationClass();
    app_ = pp::TheApplication();
  }
  void TearDown() override {
    while (!app_->Presentations().empty()) app_->Close(app_->Presentations().back().get());
    for (const char* v : {"FENWRIGHT_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_DOCUMENTS_DIR",
                          "FW_TEST_PRECONVERT_RESULT"})
      unsetenv(v);
    ResetSettingsCaches();
    platform::process::SetShellOpenProgram("");
    pp::SetOfficeProgramForTests("");
    if (previous_) ui::SetDriver(std::move(previous_));
  }

  // The installation: the build's libraries (with the counting test hub,
  // and the stand-in pre-conversion when asked), the converter's folder
  // (empty when asked, or holding a stand-in converter: a script that
  // writes the progress lines it is given and then does what it is told)
  // and three player skins. A test may make a second one in another
  // folder: publishing then runs from it.
  void MakeInstall(bool standInStaging = false, bool withConverter = true, bool realPlayer = false,
                   const std::string& standInConverter = "", const std::string& folder = "install") {
    const fs::path install = dir_ / folder;
    fs::create_directories(install / "bin");
    for (const auto& e : fs::directory_iterator(FW_TEST_TREE "/bin")) {
      const std::string name = e.path().filename().string();
      if (name == "QvHub.so" || (standInStaging && name == "QvStaging.so")) continue;
      fs::create_symlink(e.path(), install / "bin" / name);
    }
    fs::create_symlink(FW_HUB_TREE "/bin/QvHub.so", install / "bin/QvHub.so");
    if (standInStaging) fs::create_symlink(FW_PUBLISH_STANDIN "/QvStaging.so", install / "bin/QvStaging.so");
    if (withConverter && standInConverter.empty()) {
      // The real converter with its files, started through a script that
      // keeps its command line for the test and runs it under the same name
      // (however quickly it ends).
      fs::create_directories(install / "pptconversion");
      for (const auto& e : fs::directory_iterator(FW_CONVERTER_DIR))
        if (e.path().filename() != "QvSwfMaker")
          fs::create_symlink(e.path(), install / "pptconversion" / e.path().filename());
      std::ofstream(install / "pptconversion/QvSwfMaker")
          << "#!/bin/bash\nprintf '%s\\0' \"$0\" \"$@\" > '" << ConverterArgsFile().string() << "'\n"
          << "exec -a \"$0\" '" FW_CONVERTER_DIR "/QvSwfMaker' \"$@\"\n";
      fs::permissions(install / "pptconversion/QvSwfMaker", fs::perms::owner_all);
    } else {
      fs::create_directories(install / "pptconversion");
      if (!standInConverter.empty()) {
        std::ofstream(install / "pptconversion/QvSwfMaker") << "#!/bin/sh\n" << standInConverter;
        fs::permissions(install / "pptconversion/QvSwfMaker", fs::perms::owner_all);
      }
    }
    if (realPlayer) {
      fs::create_directories(install / "Fenwright");
      fs::create_directory_symlink(FW_TEST_TREE "/Fenwright/lessonplayer",
                                   install / "Fenwright/lessonplayer");
    } else {
      for (const char* skin : {"Ocean", "Brushed Steel", "Brushed Steel Blue"})
        fs::create_directories(install / "Fenwright/lessonplayer/skins" / skin);
      // A player of two files; the skin "Ocean" replaces one of them.
      std::ofstream(install / "Fenwright/lessonplayer/application.xml")
          << "<application>\r\n<!-- customizations -->\r\n</application>\r\n";
      std::ofstream(install / "Fenwright/lessonplayer/look.css") << "player";
      // Publishing refuses an installation without the player's page and emulator.
      for (const char* stub : {"index.html", "player.js", "ruffle.js", "core.ruffle.0.js", "0.wasm.js"})
        std::ofstream(install / "Fenwright/lessonplayer" / stub) << "stub";
      std::ofstream(install / "Fenwright/lessonplayer/skins/Ocean/look.css") << "ocean";
    }
    fs::create_directory_symlink(FW_TEST_TREE "/Fenwright/res", install / "Fenwright/res");
    WriteAddInSetting(u"InstallPath", Utf8ToWide(install.string()));
    ResetSettingsCaches();
    library_ = dlopen((install / "bin/QvOutput.so").c_str(), RTLD_NOW);
    ASSERT_NE(library_, nullptr) << dlerror();
    start_ = reinterpret_cast<StartPublishFn>(dlsym(library_, "StartPublish"));
    ASSERT_NE(start_, nullptr);
  }

  std::shared_ptr<pp::Presentation> OpenAuthorDeck(const fs::path& source,
                                                   const std::string& name = "Lesson.ppt") {
    author_ = dir_ / "author" / name;
    fs::copy_file(source, author_);
    return app_->Open(Utf8ToWide(author_.string()), false, true);
  }

  // Where the converter's starter keeps the command line it was given.
  fs::path ConverterArgsFile() const { return dir_ / "converter-args"; }
  // A fresh driver for the next publish; the previous one is put back at
  // the end of the test.
  PublishDriver& Driver() {
    auto d = std::make_unique<PublishDriver>();
    PublishDriver& ref = *d;
    ref.converterArgsFile = ConverterArgsFile();
    auto old = ui::SetDriver(std::move(d));
    if (!previous_) previous_ = std::move(old);
    return ref;
  }

  // StartPublish as the core calls it.
  int Publish(const std::u16string& server = u"", int unattended = 0,
              const std::u16string& unattendedFolder = u"", const std::u16string& workCopy = u"") {
    const std::u16string copy =
        workCopy.empty() ? Utf8ToWide((dir_ / "work" / author_.filename()).string()) : workCopy;
    const std::u16string author = Utf8ToWide(author_.string());
    return start_(u"0", u"0", copy.c_str(), author.c_str(), authorName_.c_str(), comments_.c_str(),
                  u"Vandrelite Fenwright", server.c_str(), unattendedFolder.c_str(), 1, 0, 1, unattended, 1);
  }

  std::unique_ptr<ui::UiDriver> previous_;
  std::u16string authorName_ = u"Ann Author";
  std::u16string comments_ = u"Notes";
  fs::path dir_, author_;
  std::shared_ptr<pp::Application> app_;
  void* library_ = nullptr;
  StartPublishFn start_ = nullptr;
};

}  // namespace publishtest

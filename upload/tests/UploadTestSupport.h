// Helpers of the upload tests: the stand-in conversion server, a driver
// that lets the upload dialog run and keeps every message box, a dialog
// that keeps every caption, and a fixture with an empty settings home, no
// proxy from the environment and waits that return at once.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/http/tests/LoopbackServer.h"
#include "platform/process/Process.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Control.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"
#include "shared/DDialog.h"
#include "shared/Settings.h"
#include "shared/XMessageBox.h"
#include "upload/CStatViewDlg.h"
#include "upload/QvUploadApp.h"
#include "upload/UploadResources.h"
#include "upload/UploadSeams.h"
#include "platform/testing/TestSupport.h"

namespace upload_test {

namespace fs = std::filesystem;
using platform::ui::Button;
using platform::ui::Dialog;
using platform::ui::RangeControl;
using platform::ui::UiStep;

// A file that cannot be opened gives an empty string, so a caller cannot tell a missing file from
// an empty one.
inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. The stream is a temporary, so the file is flushed and closed when
// the statement ends and can be read back at once.
inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The standard fixes the output of mt19937, so the same n and seed give the same bytes on every
// run. Each byte is the low eight bits of one draw.
inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// The stand-in conversion server (tests/data/conversion_server.py) on
// 127.0.0.1, killed when the object goes.
class ConversionServer {
public:
  // Blocks until the server has printed its first line or the attempt fails. If the process does
  // not start, the port stays at -1, so a test should check Port() before it connects.
  ConversionServer(const fs::path& folder, const std::vector<std::string>& answers,
                   const std::vector<std::string>& tls = {})
      : folder_(folder) {
    fs::create_directories(folder);
    // Debian's own interpreter when there is one: it starts fastest.
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    std::vector<std::string> argv = {python, FW_TEST_DATA_DIR "/conversion_server.py", folder.string(),
                                     "--lifetime", "120"};
    for (const std::string& a : answers) argv.insert(argv.end(), {"--answer", a});
    // tls is either empty or holds at least two entries; both are read without a further check.
    if (!tls.empty()) argv.insert(argv.end(), {"--tls", tls[0], tls[1]});
    platform::process::Options options;
    options.errors = platform::process::ErrorMode::Discard;
    process_ = platform::process::Process::Start(argv, options, &error_);
    if (!process_) return;
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A read may bring only part of the line, so the pieces are joined until a newline arrives:
    // "80" and then "81\n" make 8081. The loop also stops when the output ends or 20 seconds have
    // passed.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      std::string chunk;
      auto r = process_->ReadOutput(&chunk, 500);
      if (r == platform::process::Process::ReadResult::End) break;
      line += chunk;
    }
    // Only a complete line is parsed, since a cut one could give a wrong but plausible port. stoi
    // stops at the newline.
    if (line.find('\n') != std::string::npos) port_ = std::stoi(line);
    if (port_ <= 0) error_ = "the server did not start: " + line;
  }
  int Port() const { return port_; }
  const std::string& Error() const { return error_; }
  // Requests count from 1. A request that has not been written yet reads as an empty string.
  std::string Head(int n) const { return ReadFile(Base(n) + ".head"); }
  std::string Body(int n) const { return ReadFile(Base(n) + ".body"); }
  // Counts upwards from 1 and stops at the first gap: with bodies 001, 002 and 004 the result is
  // 2. The folder is looked at anew on each call.
  int RequestCount() const {
    int n = 0;
    while (fs::exists(Base(n + 1) + ".body")) ++n;
    return n;
  }
  // The joined Base64 text of the upload, the only one the server kept.
  std::string JoinedUpload() const {
    for (const auto& e : fs::directory_iterator(folder_))
      if (e.path().extension() == ".b64") return ReadFile(e.path());
    return {};
  }

private:
  // Pads to three digits, so 7 gives "request-007" inside the folder; the caller adds the
  // extension.
  std::string Base(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "request-%03d", n);
    return (folder_ / name).string();
  }
  fs::path folder_;
  std::unique_ptr<platform::process::Process> process_;
  std::string error_;
  int port_ = -1;
};

// The value of a field of a multipart body, or nothing.
inline std::optional<std::string> Field(const std::string& body, const std::string& name) {
  const std::string key = "name=\"" + name + "\"";
  const size_t at = body.find(key);
  if (at == std::string::npos) return std::nullopt;
  const size_t start = body.find("\r\n\r\n", at);
  // Searching from the blank line's own first CRLF also finds the boundary after an empty value.
  // If start is npos, this search gives npos too, and the check below covers both.
  const size_t end = body.find("\r\n--", start);
  if (start == std::string::npos || end == std::string::npos) return std::nullopt;
  // The 4 skips the CRLF pair that ends the part's headers. With start 40 and end 47 the value is
  // the 3 bytes from 44.
  return body.substr(start + 4, end - start - 4);
}

// A message box as the user saw it.
struct Box {
  std::u16string text;
  std::u16string caption;
  int icon = 0;  // 0: none
  int windowIcon = 0;
};

// Answers every message box with OK and keeps it; lets the upload dialog
// run by itself unless the test's hook gives a step. A dialog still open
// after a minute is ended, so that a test never hangs.
class UploadDriver : public platform::ui::UiDriver {
public:
  std::vector<Box> boxes;
  std::vector<std::string> errors;
  std::function<std::optional<UiStep>(Dialog&)> hook;

  UiStep NextStep(Dialog& d) override {
    // Message boxes come before the deadline check and the hook, so they are recorded even after
    // the minute is up, and a hook never sees them.
    if (d.Name() == u"XMessageBox") {
      Box box;
      if (auto* text = d.FindDeep(kIdXmbText)) box.text = text->Text();
      box.caption = d.Text();
      if (auto* icon = d.Get<platform::ui::StaticControl>(kIdXmbIcon)) box.icon = icon->icon;
      box.windowIcon = d.smallIcon;
      boxes.push_back(box);
      return UiStep::Click(platform::ui::kIdOk);
    }
    // The timeout is only noted in errors; it does not fail the test by itself, so a test has to
    // look there.
    if (std::chrono::steady_clock::now() > deadline_) {
      errors.push_back("the dialog was still open after a minute");
      return UiStep::End(platform::ui::kIdCancel);
    }
    // A hook that returns nothing leaves this step to the dialog's default, so it need only handle
    // the moments it cares about.
    if (hook)
      if (std::optional<UiStep> step = hook(d)) return *step;
    return d.DefaultStep();
  }
  platform::ui::PickerAnswer AnswerFilePicker(const platform::ui::FilePickerRequest&) override { return {}; }
  platform::ui::PickerAnswer AnswerFolderPicker(const platform::ui::FolderPickerRequest&) override {
    return {};
  }
  int ChooseMenuItem(const platform::ui::PopupMenu&) override { return 0; }

private:
  // The minute starts when the driver is built, in the fixture's SetUp, and is shared by all
  // dialogs of the test.
  std::chrono::steady_clock::time_point deadline_ =
      std::chrono::steady_clock::now() + std::chrono::minutes(1);
};

// What the upload dialog showed each time its caption changed.
struct Shot {
  std::u16string caption;
  std::u16string button;
  bool enabled = false;
  int progress = 0;
};

class RecordingStatView : public CStatViewDlg {
public:
  std::vector<Shot> shots;
  void SetCaption(const std::u16string& text) override {
    // The base class goes first, so the snapshot is taken after its own work on the caption is
    // done.
    CStatViewDlg::SetCaption(text);
    // Neither lookup is checked for null, so the button and the progress control must exist before
    // the first caption is set.
    const auto* b = Get<Button>(platform::ui::kIdCancel);
    shots.push_back({text, b->Text(), b->IsEnabled(), Get<RangeControl>(kUploadProgressId)->Pos()});
  }
  std::vector<std::u16string> Captions() const {
    std::vector<std::u16string> out;
    for (const Shot& s : shots) out.push_back(s.caption);
    return out;
  }
};

class UploadFixture : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = fs::path(FW_TEST_BINARY_DIR) / info->test_suite_name() / info->name();
    // Each test has its own folder. Leftovers of an earlier run are removed here, not in TearDown,
    // so a test's files stay on disk afterwards.
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
    setenv("FENWRIGHT_HOME", (scratch_ / "settings").c_str(), 1);
    unsetenv("FENWRIGHT_HTTP_TRACE");
    http_test::ClearProxyEnvironment();
    // Comes after the new home is set, so that settings read from here on do not come from an
    // earlier test's state.
    ResetSettingsCaches();
    platform::ui::UseManualClock(false);
    SetStyleModuleLoader([] { return static_cast<const platform::ui::Module*>(nullptr); });
    UploadApp();
    auto d = std::make_unique<UploadDriver>();
    // The plain pointer is taken before the move, which leaves d empty. The fixture only borrows
    // the driver through it.
    driver_ = d.get();
    previous_ = platform::ui::SetDriver(std::move(d));
    // Records the requested time instead of sleeping. The lambda holds this, so it must not
    // outlive the fixture.
    SetUploadWaitForTesting([this](int ms) {
      std::function<void(int)> hook;
      {
        std::lock_guard<std::mutex> lock(waitMutex_);
        waits_.push_back(ms);
        // The hook is copied under the lock and called after it is released, so it may call
        // Waits() or OnWait() itself; the mutex is not recursive and would otherwise deadlock.
        hook = waitHook_;
      }
      if (hook) hook(ms);
    });
  }
  void TearDown() override {
    // Removes the callback that points into this fixture before anything else is undone.
    SetUploadWaitForTesting(nullptr);
    // SetUp installs no random source; this clears one that a test may have set.
    SetRandomSourceForTesting(nullptr);
    platform::ui::SetDriver(std::move(previous_));
    SetStyleModuleLoader(nullptr);
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
  }

  // The waits the worker asked for, in order.
  std::vector<int> Waits() {
    // Returns a copy made under the lock, since a wait may be added from another thread meanwhile.
    std::lock_guard<std::mutex> lock(waitMutex_);
    return waits_;
  }
  // Replaces the earlier hook; an empty function turns it off. Waits are recorded either way.
  void OnWait(std::function<void(int)> hook) {
    std::lock_guard<std::mutex> lock(waitMutex_);
    waitHook_ = std::move(hook);
  }

  UploadDriver& Driver() { return *driver_; }
  std::vector<std::u16string> BoxTexts() const {
    std::vector<std::u16string> out;
    for (const Box& b : driver_->boxes) out.push_back(b.text);
    return out;
  }

  fs::path scratch_;
  UploadDriver* driver_ = nullptr;
  std::unique_ptr<platform::ui::UiDriver> previous_;
  std::mutex waitMutex_;
  std::vector<int> waits_;
  std::function<void(int)> waitHook_;
};

}  // namespace upload_test

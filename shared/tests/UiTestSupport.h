#pragma once
// Common set-up of the dialog tests: a manual clock, an empty settings home,
// a fixed program path and a fresh visual style; a scripted driver that also
// keeps what each dialog showed at every step.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fs/Fs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"
#include "shared/DDialog.h"
#include "shared/Settings.h"

namespace uitest {

// What a dialog showed when the driver was asked for a step.
struct Snapshot {
  std::u16string name;
  std::u16string caption;
  platform::ui::Window* parent = nullptr;
  platform::ui::Rect rect;
  bool closeEnabled = true;
  int smallIcon = 0;
  int focus = 0;
  uint32_t style = 0;
  struct Button {
    int id;
    std::u16string text;
    bool isDefault;
    bool enabled;
    bool checkBox;
  };
  std::vector<Button> buttons;
  std::map<int, std::u16string> texts;  // every control's text by id
  const Button* Find(int id) const {
    for (const auto& b : buttons)
      if (b.id == id) return &b;
    return nullptr;
  }
  std::vector<int> PushButtonIds() const {
    std::vector<int> ids;
    for (const auto& b : buttons)
      if (!b.checkBox) ids.push_back(b.id);
    return ids;
  }
};

class RecordingDriver : public platform::ui::ScriptedDriver {
public:
  std::vector<Snapshot> snapshots;
  platform::ui::UiStep NextStep(platform::ui::Dialog& d) override {
    Snapshot s;
    s.name = d.Name();
    s.caption = d.Text();
    s.parent = d.Parent();
    s.rect = d.WindowRect();
    s.closeEnabled = d.IsCloseEnabled();
    s.smallIcon = d.smallIcon;
    s.focus = d.FocusId();
    s.style = d.Style();
    for (const auto& c : d.Controls()) {
      s.texts[c->Id()] = c->Text();
      if (auto* b = dynamic_cast<platform::ui::Button*>(c.get()))
        s.buttons.push_back({b->Id(), b->Text(), b->IsDefault(), b->IsEnabled(),
                             b->Kind() == platform::ui::ControlKind::kCheckBox});
    }
    snapshots.push_back(std::move(s));
    return ScriptedDriver::NextStep(d);
  }
};

// Steps taken in order, each made when its dialog asks for it: a step may
// first look at the dialog or play another part (a movie's call). A dialog
// that finds no step left is cancelled and named in problems.
class ActDriver : public platform::ui::ScriptedDriver {
public:
  using Act = std::function<platform::ui::UiStep(platform::ui::Dialog&)>;
  ActDriver& Do(Act act) {
    acts_.push_back(std::move(act));
    return *this;
  }
  ActDriver& Step(platform::ui::UiStep step) {
    return Do([step](platform::ui::Dialog&) { return step; });
  }
  // A picker's answer (file dialogs take these in order).
  ActDriver& Pick(std::vector<std::u16string> paths) {
    Then(platform::ui::UiStep::ChooseFiles(std::move(paths)));
    return *this;
  }
  platform::ui::UiStep NextStep(platform::ui::Dialog& d) override {
    names.push_back(d.Name());
    Observe(d);
    if (acts_.empty()) {
      problems.push_back(u"no step left for " + d.Name());
      return platform::ui::UiStep::End(platform::ui::kIdCancel);
    }
    Act act = std::move(acts_.front());
    acts_.pop_front();
    return act(d);
  }
  size_t Left() const { return acts_.size(); }
  std::vector<std::u16string> names;  // the dialog of each step
  std::vector<std::u16string> problems;

protected:
  // What a driver keeps of each dialog before its step is made.
  virtual void Observe(platform::ui::Dialog& d) {}

private:
  std::deque<Act> acts_;
};

class UiTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = std::string(FW_TEST_BINARY_DIR) + "/ui-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    platform::fs::RemoveTree(home_);
    setenv("FENWRIGHT_HOME", home_.c_str(), 1);
    ResetSettingsCaches();
    platform::ui::UseManualClock(true);
    platform::ui::SetProgramPathForTesting(u"/opt/office/POWERPNT.EXE");
    ResetVisualStyleForTesting();
    SetStyleModuleLoader([] { return static_cast<const platform::ui::Module*>(nullptr); });
    auto d = std::make_unique<RecordingDriver>();
    driver_ = d.get();
    previous_ = platform::ui::SetDriver(std::move(d));
  }
  void TearDown() override {
    platform::ui::SetDriver(std::move(previous_));
    SetStyleModuleLoader(nullptr);
    ResetVisualStyleForTesting();
    platform::ui::SetProgramPathForTesting(u"");
    platform::ui::UseManualClock(false);
    unsetenv("FENWRIGHT_HOME");
    platform::fs::RemoveTree(home_);
    ResetSettingsCaches();
  }
  RecordingDriver& Script() { return *driver_; }
  void ExpectScriptUsedUp() {
    EXPECT_EQ(driver_->Remaining(), 0u);
    EXPECT_TRUE(driver_->Errors().empty()) << platform::ui::ToUtf8(driver_->Errors().front());
  }

  std::string home_;
  RecordingDriver* driver_ = nullptr;
  std::unique_ptr<platform::ui::UiDriver> previous_;
};

}  // namespace uitest

// The label: a click opens an address through the shell, a status text
// nothing; text blinking; the colour answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/process/Process.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"
#include "shared/DHyperLink.h"
#include "shared/SysColors.h"

namespace {

namespace fs = std::filesystem;

// Replaces the shell's opener with a small script that writes its argument to a file, so a click
// can be checked without starting a browser.
class DHyperLinkTest : public ::testing::Test {
protected:
  void SetUp() override {
    // ctest runs each test in its own process at once: one folder per test.
    dir_ = fs::path(FW_TEST_BINARY_DIR) /
           (std::string("hyperlink-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    record_ = dir_ / "opened";
    const fs::path opener = dir_ / "opener";
    // printf adds no line break, so the record equals the address exactly. The temporary stream
    // closes at the end of the statement, which leaves the script complete before it is run.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record_.string() << "'\n";
    chmod(opener.c_str(), 0755);
    platform::process::SetShellOpenProgram(opener.string());
  }
  void TearDown() override {
    platform::process::SetShellOpenProgram("");
    fs::remove_all(dir_);
  }
  // Gives an empty string when nothing was recorded, because a stream that did not open ends at
  // once.
  std::string Opened() {
    std::ifstream in(record_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_, record_;
};

TEST_F(DHyperLinkTest, ClickOpensAnAddressAndAStatusTextNothing) {
  platform::ui::Dialog d(u"d");
  DHyperLink& link = d.Add(std::make_unique<DHyperLink>(1098, u"https://example.com/help"));
  ASSERT_TRUE(d.Apply(platform::ui::UiStep::Click(1098)));
  EXPECT_EQ(Opened(), "https://example.com/help");
  // The old record must go, or the following checks would find it and blame the next click.
  fs::remove(record_);
  link.SetText(u"Recording...");
  d.Apply(platform::ui::UiStep::Click(1098));
  EXPECT_FALSE(fs::exists(record_));
  // Nor a program, whatever the text says.
  link.SetText(u"/bin/sh");
  d.Apply(platform::ui::UiStep::Click(1098));
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(DHyperLinkTest, TextBlinksAndTheBackgroundAnswersTheColourRequest) {
  DHyperLink link(1, u"x");
  link.SetBlink(1, u"Recording...", MakeRgb(1, 1, 1));
  std::vector<std::u16string> shown;
  // The first tick hides the text and the next one shows it again.
  for (int i = 0; i < 4; ++i) {
    link.OnTimerTick();
    shown.push_back(link.Text());
  }
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"", u"Recording...", u"", u"Recording..."}));

  link.SetBkColor(MakeRgb(64, 64, 64));
  link.SetTextColor(MakeRgb(254, 64, 64));
  const auto a = link.OnCtlColor(true);
  EXPECT_EQ(a.brush, MakeRgb(64, 64, 64));
  EXPECT_TRUE(a.setsText && a.transparent);
  EXPECT_EQ(a.text, MakeRgb(254, 64, 64));
  link.SetBlink(2, u"", MakeRgb(9, 9, 9));
  // The expected brush follows the phase the four ticks ended in: phase 0 takes the blink colour,
  // otherwise the background colour applies.
  EXPECT_EQ(link.OnCtlColor(false).brush, link.BlinkPhase() == 0 ? MakeRgb(9, 9, 9) : MakeRgb(64, 64, 64));
  // The text colour is answered only when the argument is true; the brush comes either way.
  EXPECT_FALSE(link.OnCtlColor(false).setsText);
}

}  // namespace

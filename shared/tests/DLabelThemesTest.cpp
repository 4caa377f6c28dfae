#include "shared/DLabelThemes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/fs/Fs.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

namespace {

const std::u16string kThemes = Utf8ToWide(std::string(FW_SOURCE_DIR) + "/shared/tests/data/label_themes");

// Every test gets an empty settings home of its own.
class LabelThemesTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = std::string(FW_TEST_BINARY_DIR) + "/labelthemes-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    platform::fs::RemoveTree(home_);
    setenv("FENWRIGHT_HOME", home_.c_str(), 1);
    ResetSettingsCaches();
  }
  void TearDown() override {
    unsetenv("FENWRIGHT_HOME");
    platform::fs::RemoveTree(home_);
    ResetSettingsCaches();
  }
  static void Select(const std::u16string& name) { WriteAddInSetting(u"PlayerLabelTheme", name); }
  std::string home_;
};

// The built-in visibility: normal mode shows all but the exit button,
// maximized mode only what may be shown there.
void ExpectDefaultVisibility(const DLabelThemes& t) {
  const char* normal = "111111111111011";
  const char* maximized = "111010011000001";
  for (int c = 0; c < kPlayerControlCount; ++c) {
    EXPECT_EQ(t.IsControlVisible(0, c), normal[c] == '1') << "normal " << PlayerControlId(c);
    EXPECT_EQ(t.IsControlVisible(1, c), maximized[c] == '1') << "maximized " << PlayerControlId(c);
  }
}

TEST(LabelThemeTables, ControlsAndModes) {
  EXPECT_EQ(FindPlayerControl("playpause"), 0);
  EXPECT_EQ(FindPlayerControl("headshot"), 13);
  EXPECT_EQ(FindPlayerControl("togglemode"), 14);
  EXPECT_EQ(FindPlayerControl("PlayPause"), kUnknownPlayerControl);
  EXPECT_EQ(FindPlayerControl(nullptr), kUnknownPlayerControl);
  EXPECT_EQ(FindWindowMode("normal"), 0);
  EXPECT_EQ(FindWindowMode("maximized"), 1);
  EXPECT_EQ(FindWindowMode("Maximized"), kUnknownWindowMode);
  EXPECT_EQ(FindWindowMode(nullptr), kUnknownWindowMode);
  for (int c = 0; c < kPlayerControlCount; ++c) EXPECT_EQ(FindPlayerControl(PlayerControlId(c)), c);
}

TEST(LabelThemeTables, DefaultLabels) {
  PlayerLabelTable t;
  EXPECT_EQ(t.Get(0, 0), (std::vector<std::u16string>{u"Play", u"Pause"}));
  EXPECT_EQ(t.Get(1, 9).size(), 3u);
  EXPECT_TRUE(t.Get(0, 4).empty());
  EXPECT_EQ(t.Get(0, 14), std::vector<std::u16string>{u"Maximize View"});
  EXPECT_EQ(t.Get(1, 14), std::vector<std::u16string>{u"Minimize View"});
  EXPECT_TRUE(t.Get(2, 0).empty());
  t.Set(0, 1, {u"x"});
  t.Set(5, 1, {u"ignored"});
  EXPECT_EQ(t.Get(0, 1), std::vector<std::u16string>{u"x"});
  t.FillDefaults();
  EXPECT_EQ(t.Get(0, 1), std::vector<std::u16string>{u"Next Slide"});
}

TEST_F(LabelThemesTest, WithoutSettingOrFoldersTheBuiltInThemeApplies) {
  DLabelThemes t(u"", kThemes + u"/missing");
  EXPECT_EQ(t.GetCurrentTheme(), u"English");
  EXPECT_EQ(t.GetThemeNames(), std::vector<std::u16string>{u"English"});
  ExpectDefaultVisibility(t);
}

TEST_F(LabelThemesTest, ScanKeepsLabelThemesWithNamesOfTheirOwn) {
  DLabelThemes t(kThemes, u"");
  // Broken XML, another root and a file claiming "English" give no theme.
  EXPECT_EQ(t.GetThemeNames(), (std::vector<std::u16string>{u"../up", u"English", u"Fran\u00e7ais"}));
  EXPECT_TRUE(t.GetThemes().at(u"Fran\u00e7ais").shared);
  EXPECT_TRUE(t.GetThemes().at(u"Fran\u00e7ais").file);
  EXPECT_TRUE(t.GetThemeFile(u"English").empty());
  // The user's folder replaces a shared theme of the same name.
  DLabelThemes user(kThemes, kThemes);
  EXPECT_FALSE(user.GetThemes().at(u"Fran\u00e7ais").shared);
}

TEST_F(LabelThemesTest, SelectedThemeFileSetsVisibilityAndLabels) {
  Select(u"Fran\u00e7ais");
  DLabelThemes t(kThemes, u"");
  EXPECT_EQ(t.GetCurrentTheme(), u"Fran\u00e7ais");
  // Surplus labels are ignored, missing ones keep their text.
  EXPECT_EQ(t.GetLabels(0, 0), (std::vector<std::u16string>{u"Lire", u"Pause"}));
  EXPECT_EQ(t.GetLabels(1, 14), std::vector<std::u16string>{u"R\u00e9duire"});
  EXPECT_EQ(t.GetLabels(0, 14), std::vector<std::u16string>{u"Maximize View"});
  EXPECT_EQ(t.GetLabels(0, 12), std::vector<std::u16string>{u"Quitter"});
  EXPECT_FALSE(t.IsControlVisible(0, kHeadshotControl));
  // Maximized mode never shows the headshot, whatever the theme says.
  EXPECT_FALSE(t.IsControlVisible(1, kHeadshotControl));
  EXPECT_TRUE(t.IsControlVisible(0, 12));  // allowed in normal mode
  EXPECT_TRUE(t.IsControlVisible(0, 11));  // "maybe" keeps the flag
  EXPECT_TRUE(t.IsControlVisible(1, 1));   // the later element wins
  EXPECT_TRUE(t.IsControlVisible(0, 0));   // type "Normal" is no mode
  EXPECT_TRUE(t.IsControlVisible(0, 1));   // only the first windowModes counts

  // Back to the built-in theme: labels and visibility are the defaults again.
  Select(u"english");
  t.Reload();
  EXPECT_EQ(t.GetCurrentTheme(), u"English");
  EXPECT_EQ(t.GetLabels(0, 0), (std::vector<std::u16string>{u"Play", u"Pause"}));
  ExpectDefaultVisibility(t);
}

TEST_F(LabelThemesTest, MissingOrEscapingSelectionGivesTheDefaults) {
  for (const std::u16string name : {u"Nowhere", u"../up", u"..", u"label_themes/french"}) {
    Select(name);
    DLabelThemes t(kThemes, u"");
    EXPECT_EQ(t.GetCurrentTheme(), u"English") << WideToUtf8(name);
    ExpectDefaultVisibility(t);
    EXPECT_EQ(t.GetLabels(0, 0), (std::vector<std::u16string>{u"Play", u"Pause"}));
  }
}

TEST_F(LabelThemesTest, FileThatDoesNotLoadLeavesTheDefaults) {
  DLabelThemes t(u"", u"");
  t.LoadThemeFile(kThemes + u"/broken.xml");
  EXPECT_EQ(t.GetCurrentTheme(), u"English");
  ExpectDefaultVisibility(t);
}

}  // namespace

namespace {

TEST_F(LabelThemesTest, CustomizationsCarryTheThemeEncodedWithTheLayoutLock) {
  Select(u"Fran\u00e7ais");
  DLabelThemes t(kThemes, u"");
  struct Case {
    bool lock;
    const char* toggle;
  } cases[] = {{false, "true"}, {true, "false"}};
  for (const Case& c : cases) {
    const std::string text = WideToUtf8(t.BuildCustomizations(c.lock));
    EXPECT_EQ(text.rfind("<customizations labelTheme=\"Fran%C3%A7ais\">\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find('\n', 0) - 1, text.find('\r', 0)) << "lines end in CR LF";
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    // Normal mode first, then maximized; every control in each.
    const size_t normal = text.find("<windowMode type=\"normal\">");
    const size_t maximized = text.find("<windowMode type=\"maximized\">");
    ASSERT_NE(normal, std::string::npos);
    ASSERT_NE(maximized, std::string::npos);
    EXPECT_LT(normal, maximized);
    EXPECT_NE(text.find("<playpause visible=\"true\" label1=\"Lire\" label2=\"Pause\"/>"), std::string::npos);
    EXPECT_NE(text.find("<togglemode visible=\"" + std::string(c.toggle) + "\" label1=\"R%C3%A9duire\"/>"),
              std::string::npos)
        << "togglemode follows the lock in both modes, whatever the theme says";
    size_t count = 0;
    for (size_t at = 0;
         (at = text.find("<togglemode visible=\"" + std::string(c.toggle), at)) != std::string::npos; ++at)
      ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_NE(text.find("<headshot visible=\"false\""), std::string::npos);
  }
  EXPECT_EQ(DLabelThemes::EncodeText(u"Intro & Goals"), "Intro%20%26%20Goals");
}

}  // namespace

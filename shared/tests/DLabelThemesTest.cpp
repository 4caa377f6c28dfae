/*
 * Checks how label themes are found, selected, applied and edited. A theme's visibility and labels
 * are laid over built-in tables indexed by window mode and player control, and the built-in
 * "English" theme applies whenever a selection cannot be used. The selection is a stored setting,
 * so tests write it before they construct DLabelThemes or call Reload(). LabelThemesTest gives
 * each test its own settings home; ThemeEditorTest adds a shared and a user folder inside it,
 * where files are saved, read back by a second model, and deleted.
 */
#include "shared/DLabelThemes.h"

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs/Fs.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "platform/testing/TestSupport.h"

namespace {

const std::u16string kThemes = Utf8ToWide(std::string(FW_SOURCE_DIR) + "/shared/tests/data/label_themes");

// Every test gets an empty settings home of its own.
class LabelThemesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The test's name is part of the path, so tests running side by side do not share a folder.
    home_ = std::string(FW_TEST_BINARY_DIR) + "/labelthemes-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    platform::fs::RemoveTree(home_);
    setenv("FENWRIGHT_HOME", home_.c_str(), 1);
    // The caches are dropped after the variable is set; otherwise settings read earlier from
    // another home could still be returned.
    ResetSettingsCaches();
  }
  void TearDown() override {
    unsetenv("FENWRIGHT_HOME");
    platform::fs::RemoveTree(home_);
    ResetSettingsCaches();
  }
  // Changes the setting only. A model that already exists takes it up on Reload().
  static void Select(const std::u16string& name) { WriteAddInSetting(u"PlayerLabelTheme", name); }
  std::string home_;
};

// The built-in visibility: normal mode shows all but the exit button,
// maximized mode only what may be shown there.
void ExpectDefaultVisibility(const DLabelThemes& t) {
  // One digit per control, in index order, '1' meaning visible. In normal mode only index 12, the
  // exit button, is '0'; in maximized mode index 3, the slide indicator, and 13, the headshot, are
  // among the hidden ones.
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
  // Names are matched with their case, and a null name is answered as unknown.
  EXPECT_EQ(FindPlayerControl("PlayPause"), kUnknownPlayerControl);
  EXPECT_EQ(FindPlayerControl(nullptr), kUnknownPlayerControl);
  EXPECT_EQ(FindWindowMode("normal"), 0);
  EXPECT_EQ(FindWindowMode("maximized"), 1);
  EXPECT_EQ(FindWindowMode("Maximized"), kUnknownWindowMode);
  EXPECT_EQ(FindWindowMode(nullptr), kUnknownWindowMode);
  // The round trip also shows that no two controls share an id, since a duplicate would come back
  // with another index.
  for (int c = 0; c < kPlayerControlCount; ++c) EXPECT_EQ(FindPlayerControl(PlayerControlId(c)), c);
}

TEST(LabelThemeTables, DefaultLabels) {
  PlayerLabelTable t;
  EXPECT_EQ(t.Get(0, 0), (std::vector<std::u16string>{u"Play", u"Pause"}));
  EXPECT_EQ(t.Get(1, 9).size(), 3u);
  EXPECT_TRUE(t.Get(0, 4).empty());
  // The same control has another default label in each mode, so a theme has to set the two
  // separately.
  EXPECT_EQ(t.Get(0, 14), std::vector<std::u16string>{u"Maximize View"});
  EXPECT_EQ(t.Get(1, 14), std::vector<std::u16string>{u"Minimize View"});
  // There are two modes, 0 and 1. Reading any other gives an empty list, and writing one, as with
  // mode 5 below, is ignored.
  EXPECT_TRUE(t.Get(2, 0).empty());
  t.Set(0, 1, {u"x"});
  t.Set(5, 1, {u"ignored"});
  EXPECT_EQ(t.Get(0, 1), std::vector<std::u16string>{u"x"});
  // Restores the defaults over labels that were set before.
  t.FillDefaults();
  EXPECT_EQ(t.Get(0, 1), std::vector<std::u16string>{u"Next Slide"});
}

TEST_F(LabelThemesTest, WithoutSettingOrFoldersTheBuiltInThemeApplies) {
  // A folder that does not exist counts as one without themes, not as an error.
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
  // The built-in theme has no file behind it.
  EXPECT_TRUE(t.GetThemeFile(u"English").empty());
  // The user's folder replaces a shared theme of the same name.
  DLabelThemes user(kThemes, kThemes);
  // Both arguments name the same folder, so each theme is found twice and the user's entry is the
  // one that stays.
  EXPECT_FALSE(user.GetThemes().at(u"Fran\u00e7ais").shared);
}

TEST_F(LabelThemesTest, SelectedThemeFileSetsVisibilityAndLabels) {
  Select(u"Fran\u00e7ais");
  DLabelThemes t(kThemes, u"");
  EXPECT_EQ(t.GetCurrentTheme(), u"Fran\u00e7ais");
  // Surplus labels are ignored, missing ones keep their text.
  EXPECT_EQ(t.GetLabels(0, 0), (std::vector<std::u16string>{u"Lire", u"Pause"}));
  // The file changes this label for maximized mode only; normal mode keeps the default, as the
  // next check shows.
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
  // Reload() has to start from the defaults, not add to the French values, or "Lire" would survive
  // the change.
  t.Reload();
  EXPECT_EQ(t.GetCurrentTheme(), u"English");
  EXPECT_EQ(t.GetLabels(0, 0), (std::vector<std::u16string>{u"Play", u"Pause"}));
  ExpectDefaultVisibility(t);
}

TEST_F(LabelThemesTest, MissingOrEscapingSelectionGivesTheDefaults) {
  // "../up" is the name of a theme the scan lists, and still it is refused as a selection. The
  // last one is a path to a theme and not a name.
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
  // Loads the file directly, past the scan that would have left it out.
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
    // The expected visibility of togglemode is the reverse of the lock.
    const char* toggle;
  } cases[] = {{false, "true"}, {true, "false"}};
  for (const Case& c : cases) {
    const std::string text = WideToUtf8(t.BuildCustomizations(c.lock));
    // Searching backwards from position 0 tests for a prefix. The ç is two bytes in UTF-8, C3 A7,
    // and each becomes a percent code.
    EXPECT_EQ(text.rfind("<customizations labelTheme=\"Fran%C3%A7ais\">\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find('\n', 0) - 1, text.find('\r', 0)) << "lines end in CR LF";
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    // Normal mode first, then maximized; every control in each.
    const size_t normal = text.find("<windowMode type=\"normal\">");
    const size_t maximized = text.find("<windowMode type=\"maximized\">");
    ASSERT_NE(normal, std::string::npos);
    ASSERT_NE(maximized, std::string::npos);
    EXPECT_LT(normal, maximized);
    // The theme names only the first label, so the second comes from the defaults.
    EXPECT_NE(text.find("<playpause visible=\"true\" label1=\"Lire\" label2=\"Pause\"/>"), std::string::npos);
    EXPECT_NE(text.find("<togglemode visible=\"" + std::string(c.toggle) + "\" label1=\"R%C3%A9duire\"/>"),
              std::string::npos)
        << "togglemode follows the lock in both modes, whatever the theme says";
    size_t count = 0;
    // Moving on by one after a match keeps find() from returning the same place for ever.
    for (size_t at = 0;
         (at = text.find("<togglemode visible=\"" + std::string(c.toggle), at)) != std::string::npos; ++at)
      ++count;
    // One for each window mode.
    EXPECT_EQ(count, 2u);
    EXPECT_NE(text.find("<headshot visible=\"false\""), std::string::npos);
  }
  EXPECT_EQ(DLabelThemes::EncodeText(u"Intro & Goals"), "Intro%20%26%20Goals");
}

}  // namespace
// ---- the Options dialog's editor ----

namespace {

namespace fs = std::filesystem;

class ThemeEditorTest : public LabelThemesTest {
protected:
  // The base class goes first: it sets home_, from which both paths are built, and empties that
  // folder. The user folder is deliberately not created here, so the first save has to create it.
  void SetUp() override {
    LabelThemesTest::SetUp();
    shared_ = fs::path(home_) / "common" / "label_themes";
    user_ = fs::path(home_) / "user" / "label_themes";
    fs::create_directories(shared_);
  }
  // With this fallback a theme without a name of its own is called after its file: Untitled.xml
  // becomes "Untitled".
  DLabelThemes Editor() {
    return DLabelThemes(Utf8ToWide(shared_.string()), Utf8ToWide(user_.string()),
                        ThemeNameFallback::kFileTitle);
  }
  // The attribute text brings its own leading space, or is empty for a theme without a name. The
  // folder must exist already, since the stream does not create it.
  static void WriteTheme(const fs::path& file, const std::string& nameAttribute) {
    std::ofstream(file) << "<labelTheme" << nameAttribute
                        << "><windowModes><windowMode type=\"normal\"><playpause label1=\"Go\"/>"
                           "</windowMode></windowModes></labelTheme>";
  }
  fs::path shared_, user_;
};

}  // namespace

TEST_F(ThemeEditorTest, SavedFilesAreNamedFromTheThemeAndMadeUnique) {
  DLabelThemes t = Editor();
  struct Case {
    std::u16string theme;
    const char* file;
  } cases[] = {
      {u"My Theme", "My Theme.xml"},
      {u"a:b", "labelTheme.xml"},  // no valid file name
      {u"c:d", "labelTheme_000.xml"},
  };
  // The order matters. "a:b" cannot be a file name and takes labelTheme.xml; "c:d" then finds that
  // name in use and gets the suffix _000.
  for (const Case& c : cases) {
    t.AddThemeName(c.theme);
    t.SetCurrentTheme(c.theme);
    // A name that was only added has no file until it is saved.
    EXPECT_FALSE(t.IsThemeStored(c.theme));
    ASSERT_TRUE(t.SaveThemeFile()) << c.file;
    EXPECT_TRUE(fs::exists(user_ / c.file)) << c.file;
    EXPECT_EQ(t.GetThemeFile(c.theme), Utf8ToWide((user_ / c.file).string()));
    EXPECT_TRUE(t.IsThemeStored(c.theme));
    EXPECT_FALSE(t.IsThemeReadOnly(c.theme));
  }
  // Saving again replaces the theme's own file.
  t.SetCurrentTheme(u"My Theme");
  ASSERT_TRUE(t.SaveThemeFile());
  // Three themes and four saves leave three files.
  EXPECT_EQ(std::distance(fs::directory_iterator(user_), fs::directory_iterator()), 3);
}

TEST_F(ThemeEditorTest, SavedFileHoldsEveryControlAndEncodedTexts) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  DLabelThemes t = Editor();
  t.AddThemeName(u"Caf\u00e9 & co");
  t.SetCurrentTheme(u"Caf\u00e9 & co");
  t.SetVisible(0, 14, false);  // toggle mode is written visible all the same
  t.SetVisible(1, 3, true);    // no slide indicator when maximized
  // The request for the slide indicator in maximized mode was refused at once, not only when
  // saving.
  EXPECT_FALSE(t.IsVisible(1, 3));
  t.SetVisible(0, 12, true);
  // The play button has two labels, so the third is dropped.
  t.SetLabels(0, 0, {u"Los", u"Halt \u00fc", u"surplus"});
  ASSERT_TRUE(t.SaveThemeFile());
  const fs::path file = fs::path(WideToUtf8(t.GetThemeFile(u"Caf\u00e9 & co")));
  // A second parser confirms that the file is well formed; the quotes are needed because the file
  // name may hold a space and an ampersand.
  EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);

  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile(file.string().c_str()), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* root = doc.RootElement();
  // é becomes %C3%A9, the space %20 and the ampersand %26, so the attribute needs no XML escapes.
  EXPECT_STREQ(root->Attribute("themeName"), "Caf%C3%A9%20%26%20co");
  int modes = 0;
  for (auto* m = root->FirstChildElement("windowModes")->FirstChildElement("windowMode"); m;
       m = m->NextSiblingElement("windowMode"), ++modes) {
    const int mode = FindWindowMode(m->Attribute("type"));
    // The modes must appear in index order, normal before maximized.
    ASSERT_EQ(mode, modes);
    int controls = 0;
    for (auto* c = m->FirstChildElement(); c; c = c->NextSiblingElement(), ++controls) {
      // The controls must follow index order too, with none left out.
      ASSERT_STREQ(c->Name(), PlayerControlId(controls));
      size_t labels = 0;
      for (auto* a = c->FirstAttribute(); a; a = a->Next())
        if (std::string(a->Name()).rfind("label", 0) == 0) ++labels;
      // Each control is written with as many labels as it has by default, here counted from a
      // fresh table.
      EXPECT_EQ(labels, PlayerLabelTable().Get(mode, controls).size()) << c->Name();
    }
    EXPECT_EQ(controls, kPlayerControlCount);
    EXPECT_STREQ(m->FirstChildElement("togglemode")->Attribute("visible"), "true");
    EXPECT_STREQ(m->FirstChildElement("slideindicator")->Attribute("visible"), mode == 0 ? "true" : "false");
  }
  EXPECT_EQ(modes, 2);
  EXPECT_STREQ(root->FirstChildElement("windowModes")
                   ->FirstChildElement("windowMode")
                   ->FirstChildElement("playpause")
                   ->Attribute("label2"),
               "Halt%20%C3%BC");

  // The publishing run's model reads what the editor wrote.
  Select(u"Caf\u00e9 & co");
  // Reads with the default name fallback and takes the theme from the setting, so this covers the
  // whole way from saving to use.
  DLabelThemes reader(Utf8ToWide(shared_.string()), Utf8ToWide(user_.string()));
  EXPECT_EQ(reader.GetCurrentTheme(), u"Caf\u00e9 & co");
  EXPECT_EQ(reader.GetLabels(0, 0), (std::vector<std::u16string>{u"Los", u"Halt \u00fc"}));
  EXPECT_TRUE(reader.IsControlVisible(0, 12));
  // The editor had switched this off, but the file says visible.
  EXPECT_TRUE(reader.IsControlVisible(0, 14));
}

TEST_F(ThemeEditorTest, SharedThemesAreReadOnlyAndTheUsersOwnWin) {
  WriteTheme(shared_ / "a.xml", " themeName=\"Blue\"");
  WriteTheme(shared_ / "b.xml", " themeName=\"Shared%20Only\"");
  WriteTheme(shared_ / "Untitled.xml", "");
  // Needed before the next line, because SetUp() makes only the shared folder.
  fs::create_directories(user_);
  WriteTheme(user_ / "mine.xml", " themeName=\"Blue\"");
  DLabelThemes t = Editor();
  // "Blue" is listed once although both folders have it.
  EXPECT_EQ(t.GetThemeNames(),
            (std::vector<std::u16string>{u"Blue", u"English", u"Shared Only", u"Untitled"}));
  EXPECT_TRUE(t.IsThemeReadOnly(u"English"));
  EXPECT_FALSE(t.IsThemeStored(u"English"));
  EXPECT_TRUE(t.IsThemeReadOnly(u"Shared Only"));
  EXPECT_FALSE(t.IsThemeReadOnly(u"Blue"));
  EXPECT_EQ(t.GetThemeFile(u"Blue"), Utf8ToWide((user_ / "mine.xml").string()));
  // A name the model does not know is treated as read-only.
  EXPECT_TRUE(t.IsThemeReadOnly(u"unknown"));
  EXPECT_TRUE(t.IsThemeStored(u""));
  // The publishing run's model names a theme without a name by its path.
  DLabelThemes reader(Utf8ToWide(shared_.string()), u"");
  EXPECT_FALSE(reader.GetThemeFile(Utf8ToWide((shared_ / "Untitled.xml").string())).empty());

  // Deleting: shared themes keep their files, the user's own loses it.
  t.DeleteTheme(u"Shared Only");
  EXPECT_TRUE(fs::exists(shared_ / "b.xml"));
  t.DeleteTheme(u"Blue");
  EXPECT_FALSE(fs::exists(user_ / "mine.xml"));
  // The shared file of the same name is still on disk, but the user's had taken its place in the
  // list, so nothing is left under this name until another scan.
  EXPECT_TRUE(t.GetThemeFile(u"Blue").empty());
  // Forgetting keeps the file.
  WriteTheme(user_ / "kept.xml", " themeName=\"Kept\"");
  // The file was written after the model was built, so it has to be scanned in first.
  t.ScanThemes();
  t.ForgetTheme(u"Kept");
  EXPECT_TRUE(t.GetThemeFile(u"Kept").empty());
  EXPECT_TRUE(fs::exists(user_ / "kept.xml"));
}

TEST_F(ThemeEditorTest, DeleteNeverLeavesTheThemeFolders) {
  const fs::path outside = fs::path(home_) / "precious.xml";
  WriteTheme(outside, " themeName=\"P\"");
  DLabelThemes t = Editor();
  // Entered by hand, because a scan of the two folders would not come upon this file.
  t.AddTheme(u"P", ThemeFileInfo{Utf8ToWide(outside.string()), false, true});
  t.DeleteTheme(u"P");
  EXPECT_TRUE(fs::exists(outside));
  // The entry is removed even though its file is kept.
  EXPECT_TRUE(t.GetThemeFile(u"P").empty());
  // A name already known only loses its read-only flag.
  t.AddThemeName(u"English");
  EXPECT_FALSE(t.IsThemeReadOnly(u"English"));
}

// The sample themes of the installation are listed read-only before the
// all-users folder, whose theme of the same name replaces the sample.
TEST_F(ThemeEditorTest, InstalledSampleThemesAreSharedAndAnAllUsersThemeOfTheSameNameWins) {
  const std::u16string installed =
      Utf8ToWide(std::string(FW_SOURCE_DIR) + "/publish/install/Fenwright/label_themes");
  // Has the same name as one of the installed samples, to see which of them is listed.
  WriteTheme(shared_ / "kiosk.xml", " themeName=\"Kiosk\"");
  Select(u"Fran\u00e7ais");
  DLabelThemes t(Utf8ToWide(shared_.string()), Utf8ToWide(user_.string()), ThemeNameFallback::kPath,
                 installed);
  EXPECT_EQ(t.GetThemeNames(),
            (std::vector<std::u16string>{u"Deutsch", u"English", u"Fran\u00e7ais", u"Kiosk"}));
  // The path shows that the entry now points to the all-users file and not to the sample.
  EXPECT_EQ(t.GetThemeFile(u"Kiosk"), Utf8ToWide((shared_ / "kiosk.xml").string()));
  EXPECT_TRUE(t.IsThemeReadOnly(u"Deutsch"));
  // A selected theme may come from the installation folder alone.
  EXPECT_EQ(t.GetCurrentTheme(), u"Fran\u00e7ais");
  EXPECT_EQ(t.GetLabels(0, 2), std::vector<std::u16string>{u"Diapositive pr\u00e9c\u00e9dente"});
  EXPECT_EQ(t.GetLabels(1, 14), std::vector<std::u16string>{u"R\u00e9duire"});

  // Each sample loads as itself with every label it names.
  struct Sample {
    const char16_t* name;
    int mode, control;
    std::vector<std::u16string> labels;
    // Labels and visibility are compared separately: the third sample is hidden in normal mode and
    // keeps both labels.
    bool visible;
  } samples[] = {{u"Deutsch", 0, 1, {u"N\u00e4chste Folie"}, true},
                 {u"Deutsch", 0, 3, {u"Folie", u"von"}, true},
                 {u"Kiosk", 0, 6, {u"View Notes", u"Close Notes"}, false},
                 {u"Kiosk", 1, 0, {u"Play", u"Pause"}, true}};
  for (const Sample& s : samples) {
    // Given only the installation folder, so that "Kiosk" means the sample here and not the
    // all-users file written above.
    DLabelThemes sample(u"", u"", ThemeNameFallback::kPath, installed);
    // Loading by file replaces the selection made at construction, which is the French theme in
    // every round.
    sample.LoadThemeFile(sample.GetThemeFile(s.name));
    EXPECT_EQ(sample.GetCurrentTheme(), s.name);
    EXPECT_EQ(sample.GetLabels(s.mode, s.control), s.labels) << WideToUtf8(s.name) << " " << s.control;
    EXPECT_EQ(sample.IsControlVisible(s.mode, s.control), s.visible)
        << WideToUtf8(s.name) << " " << s.control;
  }
}

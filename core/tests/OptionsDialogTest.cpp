// The Options dialog: config.xml as it is written and read back, the sound
// code, the converter's two keys, the password, the label themes of the
// Labels tab and the logo, headshot and colour of the player.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/Commands.h"
#include "core/PreferencesDlg.h"
#include "core/ServerFunctions.h"
#include "core/tests/CommandFixture.h"
#include "platform/flash/FlashPlayer.h"
#include "platform/ui/UiDriver.h"
#include "shared/DLabelThemes.h"
#include "shared/FlashTrust.h"
#include "shared/Settings.h"

namespace {

using namespace coretest;
using core::PreferencesDlg;
using core::PrefServerDlg;
using platform::ui::UiStep;
namespace ui = platform::ui;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OptionsDialogTest : public CommandTest {
protected:
  void SetUp() override {
    CommandTest::SetUp();
    user_ = data_ / "user/Vandrelite/Fenwright/4.0";
    common_ = data_ / "common/Vandrelite/Fenwright/4.0";
  }
  // The dialog made and initialised without a modal loop; OK and Cancel
  // are then called directly.
  std::unique_ptr<PreferencesDlg> Open(int tab = -1) {
    core::TheConfiguration().Reload();
    auto d = std::make_unique<PreferencesDlg>();
    d->SetInitialTab(tab);
    d->Create();
    return d;
  }
  void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string UserConfig() const { return ReadAll(user_ / "config.xml"); }
  fs::path user_, common_;
};

// ---- config.xml ----

TEST_F(OptionsDialogTest, ConfigXmlIsRewrittenWholeInItsOrderAndReadBack) {
  // An older file in another order, with two reader-only keys and a
  // password enciphered by the core.
  const std::string sealed = WideToUtf8(core::EncryptPassword(u"pa55"));
  WriteConfig(
      "\t<tocmason>true</tocmason>\n\t<courseTitle>Intro</courseTitle>\n\t<serverPort>8080</serverPort>\n"
      "\t<flashFormat>7</flashFormat>\n\t<preConvertConfig>6</preConvertConfig>\n"
      "\t<lendingSite>/site</lendingSite>\n\t<generateSCORMFiles>true</generateSCORMFiles>\n"
      "\t<password>" +
      sealed +
      "</password>\n\t<serverIP>old.example</serverIP>\n"
      "\t<soundQuality>237</soundQuality>\n\t<proxyAddress>BYPASS</proxyAddress>\n");
  auto d = Open();
  PrefServerDlg& s = d->ServerPage();
  EXPECT_EQ(s.GetItemText(PrefServerDlg::kPasswordId), u"pa55");
  EXPECT_EQ(s.GetItemText(PrefServerDlg::kPortId), u"8080");
  s.SetItemText(PrefServerDlg::kPortId, u"eighty");  // stored as typed
  s.SetItemText(PrefServerDlg::kAddressId, u"new.example");
  s.SetItemText(PrefServerDlg::kUserId, u"ann");
  d->OnOK();
  EXPECT_EQ(d->Result(), ui::kIdOk);

  const std::string newSealed = WideToUtf8(core::EncryptPassword(u"pa55"));
  EXPECT_EQ(UserConfig(),
            "<xml>\r\n"
            "\t<!-- Preconversion params (per bit)\r\n"
            "\t\t1. WordArt\r\n\t\t2. ThreeD\r\n\t\t3. Shadow\r\n\t\t4. ThreeD Line\r\n\t\t5. Shadow Line\r\n"
            "\t-->\r\n"
            "\t<preConvertConfig>6</preConvertConfig>\r\n"
            "\t<proxyAddress>BYPASS</proxyAddress>\r\n"
            "\t<serverIP>new.example</serverIP>\r\n"
            "\t<serverPort>eighty</serverPort>\r\n"
            "\t<username>ann</username>\r\n"
            "\t<password>" +
                newSealed +
                "</password>\r\n"
                "\t<soundQuality>237</soundQuality>\r\n"
                "\t<flashFormat>7</flashFormat>\r\n"
                "\t<lendingSite>/site</lendingSite>\r\n"
                "\t<mapAnimation>False</mapAnimation>\r\n"
                "\t<tocmason>True</tocmason>\r\n"
                "\t<generateSCORMFiles>true</generateSCORMFiles>\r\n"
                "\t<courseTitle>Intro</courseTitle>\r\n"
                "</xml>\r\n");

  core::Configuration& c = core::TheConfiguration();
  ASSERT_TRUE(c.Reload());
  EXPECT_EQ(c.serverAddress, u"new.example");
  EXPECT_EQ(c.serverPort, 0);  // letters read as 0
  EXPECT_EQ(c.userName, u"ann");
  EXPECT_EQ(core::DecryptPassword(c.password), u"pa55");
  EXPECT_EQ(c.preConversionSettings, u"6");
  EXPECT_EQ(c.flashFormat, 7);
  EXPECT_TRUE(c.tocBuilder);
  EXPECT_FALSE(c.mapAnimation);
  EXPECT_TRUE(c.generateSCORMFiles);
  EXPECT_EQ(c.courseTitle, u"Intro");
}

TEST_F(OptionsDialogTest, SoundCodesShowAndStore) {
  struct Case {
    const char* stored;  // null: no settings file at all
    int rateButton;      // 0: none checked
    int channel;
    int afterOk;
  } cases[] = {
      {nullptr, 0, core::kMonoButton, 121},   {"237", 213, core::kStereoButton, 237},
      {"150", 0, core::kMonoButton, 121},     {"133", 214, core::kMonoButton, 133},
      {"220", 217, core::kStereoButton, 220},
  };
  for (const Case& c : cases) {
    fs::remove_all(user_);
    if (c.stored) WriteConfig(std::string("\t<soundQuality>") + c.stored + "</soundQuality>\n");
    auto d = Open();
    auto& sound = d->SoundPage();
    for (int id : core::kSoundRateButtons)
      EXPECT_EQ(sound.IsChecked(id), id == c.rateButton) << c.stored << " " << id;
    EXPECT_EQ(sound.IsChecked(core::kMonoButton), c.channel == core::kMonoButton) << c.stored;
    EXPECT_EQ(sound.IsChecked(core::kStereoButton), c.channel == core::kStereoButton) << c.stored;
    d->OnOK();
    ASSERT_TRUE(core::TheConfiguration().Reload());
    EXPECT_EQ(core::TheConfiguration().soundQuality, c.afterOk) << (c.stored ? c.stored : "none");
  }
  // No channel checked: the bare rate code.
  auto d = Open();
  d->SoundPage().CheckItem(core::kMonoButton, 0);
  d->SoundPage().CheckItem(core::kStereoButton, 0);
  d->SoundPage().CheckItem(214, 1);
  d->SoundPage().CheckItem(217, 0);
  d->OnOK();
  ASSERT_TRUE(core::TheConfiguration().Reload());
  EXPECT_EQ(core::TheConfiguration().soundQuality, 33);
}

TEST_F(OptionsDialogTest, ProxyRadiosFollowTheStoredText) {
  struct Case {
    const char* stored;
    int radio;
    bool editsEnabled;
    const char16_t* edit;
  } cases[] = {
      {"BYPASS", PrefServerDlg::kNoProxyId, false, u""},
      {"AUTO", PrefServerDlg::kAutoProxyId, false, u""},
      {"auto", PrefServerDlg::kProxyId, true, u"auto"},
      {"proxy.example:3128", PrefServerDlg::kProxyId, true, u"proxy.example:3128"},
  };
  for (const Case& c : cases) {
    WriteConfig(std::string("\t<proxyAddress>") + c.stored + "</proxyAddress>\n");
    auto d = Open();
    PrefServerDlg& s = d->ServerPage();
    for (int id : {PrefServerDlg::kNoProxyId, PrefServerDlg::kAutoProxyId, PrefServerDlg::kProxyId})
      EXPECT_EQ(s.IsChecked(id), id == c.radio) << c.stored;
    EXPECT_EQ(s.Find(PrefServerDlg::kProxyAddressId)->IsEnabled(), c.editsEnabled) << c.stored;
    EXPECT_EQ(s.GetItemText(PrefServerDlg::kProxyAddressId), c.edit);
    d->OnOK();
    ASSERT_TRUE(core::TheConfiguration().Reload());
    EXPECT_EQ(WideToUtf8(core::TheConfiguration().proxyAddress), c.stored);
  }
}

TEST_F(OptionsDialogTest, PasswordIsStoredEncipheredAndNeverReported) {
  WriteConfig("\t<serverIP>host</serverIP>\n");
  // Typed through a command-line run: the report names no password.
  std::ostringstream report;
  auto cli = std::make_unique<ui::CommandLineDriver>(&report);
  cli->AddAnswer(u"Options=OK");
  {
    ui::ScopedDriver scope(std::move(cli));
    auto d = Open(6);
    d->ServerPage().Get<ui::Edit>(PrefServerDlg::kPasswordId)->Type(u"Zebra!42");
    EXPECT_EQ(d->DescribeCommand(PrefServerDlg::kPasswordId).find(u"Zebra"), std::u16string::npos);
    d->OnOK();
    // A full run shows the stored password and stores it again; it
    // reports its answers too.
    core::TheConfiguration().Reload();
    core::OpenOptionsDialog(6);
  }
  EXPECT_EQ(report.str().find("Zebra"), std::string::npos) << report.str();
  EXPECT_EQ(UserConfig().find("Zebra"), std::string::npos);
  const std::u16string stored = core::TheConfiguration().password;
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(core::DecryptPassword(stored), u"Zebra!42");

  // An empty password is stored empty.
  auto d = Open();
  d->ServerPage().SetItemText(PrefServerDlg::kPasswordId, u"");
  d->OnOK();
  EXPECT_NE(UserConfig().find("\t<password></password>\r\n"), std::string::npos);
}

// ---- the converter's settings file ----

TEST_F(OptionsDialogTest, ConversionKeysAreWrittenOnlyWhenChanged) {
  const fs::path userFile = user_ / "pptconversion_config.xml";
  const fs::path commonFile = common_ / "pptconversion_config.xml";

  // No file anywhere: a well-formed per-user file with both defaults.
  {
    auto d = Open();
    EXPECT_EQ(d->ImagePage().Get<ui::RangeControl>(core::PrefImageDlg::kQualityId)->Pos(), 70);
    d->OnOK();
    EXPECT_EQ(ReadAll(userFile),
              "<xml>\r\n\t<JPGQuality>70</JPGQuality>\r\n\t<VectorToRaster>0</VectorToRaster>\r\n</xml>\r\n");
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(userFile.c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_STREQ(doc.RootElement()->Name(), "xml");
    EXPECT_STREQ(doc.RootElement()->FirstChildElement("JPGQuality")->GetText(), "70");
  }

  // Only the all-users file: the per-user one is made from its text; the
  // all-users file stays as it was.
  fs::remove(userFile);
  const std::string common = "<xml>\n\t<mode>batch</mode>\n\t<JPGQuality>85</JPGQuality>\n</xml>\n";
  WriteFile(commonFile, common);
  {
    auto d = Open();
    EXPECT_EQ(d->ImagePage().Get<ui::RangeControl>(core::PrefImageDlg::kQualityId)->Pos(), 85);
    d->OnOK();
  }
  EXPECT_EQ(ReadAll(commonFile), common);
  EXPECT_EQ(ReadAll(userFile),
            "<xml>\r\n\t<mode>batch</mode>\r\n\t<JPGQuality>85</JPGQuality>\r\n\t<VectorToRaster>0</"
            "VectorToRaster>\r\n"
            "</xml>\r\n");

  // Both keys present and unchanged: the file is not touched (a rewrite
  // would turn these line ends into CR LF).
  const std::string own = "<xml>\n<JPGQuality>40</JPGQuality><VectorToRaster>1</VectorToRaster>\n</xml>\n";
  WriteFile(userFile, own);
  {
    auto d = Open();
    EXPECT_TRUE(d->ImagePage().IsChecked(core::PrefImageDlg::kVectorId));
    d->OnOK();
  }
  EXPECT_EQ(ReadAll(userFile), own);
  // A change is written.
  {
    auto d = Open();
    d->ImagePage().Get<ui::RangeControl>(core::PrefImageDlg::kQualityId)->SetPos(55);
    d->OnOK();
  }
  EXPECT_NE(ReadAll(userFile).find("<JPGQuality>55</JPGQuality>"), std::string::npos);
}

TEST_F(OptionsDialogTest, UnwritableFilesAreReportedAndNotRemembered) {
  // Folders where the two files should be: neither can be written.
  fs::create_directories(user_ / "config.xml");
  fs::create_directories(user_ / "pptconversion_config.xml");
  auto d = Open();
  driver_->Then(UiStep::Enter());
  d->OnOK();
  EXPECT_EQ(d->Result(), ui::kIdOk);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(u"config.xml"), std::u16string::npos);
  EXPECT_NE(Messages()[0].find(u"pptconversion_config.xml"), std::u16string::npos);

  core::ConversionSettings settings;
  EXPECT_FALSE(settings.Write(core::kJpgQualityKey, 60));
  EXPECT_EQ(settings.Remembered(core::kJpgQualityKey), -1);
  fs::remove(user_ / "pptconversion_config.xml");
  EXPECT_TRUE(settings.Write(core::kJpgQualityKey, 60));
  EXPECT_EQ(settings.Remembered(core::kJpgQualityKey), 60);
  EXPECT_TRUE(settings.Write(core::kJpgQualityKey, 101));  // out of range: nothing
  EXPECT_EQ(settings.Read(core::kJpgQualityKey), 60);
  ExpectScriptUsedUp();
}

// ---- the Labels tab ----

class LabelsTabTest : public OptionsDialogTest {
protected:
  static int Row(core::PrefCustomPlayerDlg& p, int mode, int control, int label = 0) {
    return p.Grid().FindRow(MakeGridRowData(mode, control, label));
  }
  static int Item(core::PrefCustomPlayerDlg& p, const std::u16string& name) {
    return p.Combo().FindExact(name);
  }
  static bool DeleteEnabled(core::PrefCustomPlayerDlg& p) {
    return p.Find(core::PrefCustomPlayerDlg::kDeleteId)->IsEnabled();
  }
  void WriteUserTheme(const std::string& file, const std::string& name) {
    WriteFile(user_ / "label_themes" / file,
              "<labelTheme themeName=\"" + name + "\"><windowModes/></labelTheme>");
  }
};

TEST_F(LabelsTabTest, EditingTheBuiltInThemeMakesACopyThatOkSaves) {
  auto d = Open(3);
  EXPECT_EQ(d->ActiveTab(), PreferencesDlg::kLabels);
  auto& p = d->LabelsPage();
  EXPECT_EQ(p.ComboText(), u"English");
  EXPECT_FALSE(DeleteEnabled(p));
  auto& g = p.Grid();
  // Toggle Window Mode cannot be hidden; controls missing when maximized
  // have no rows there; a control without labels shows a read-only text.
  EXPECT_FALSE(g.CellAt(Row(p, 0, 14), 0)->enabled);
  EXPECT_EQ(Row(p, 1, 3), -1);
  EXPECT_GT(Row(p, 1, 0), Row(p, 0, 13));
  EXPECT_EQ(g.CellAt(Row(p, 0, 4), 2)->text, u"-- no label --");
  EXPECT_FALSE(g.UserSetCell(Row(p, 0, 4), 2, u"x"));
  EXPECT_FALSE(g.UserSetCell(Row(p, 0, 14), 0, u"0"));
  EXPECT_EQ(g.CellAt(Row(p, 0, 9, 2), 2)->text, u"Mute Narration");

  ASSERT_TRUE(g.UserSetCell(Row(p, 0, 0), 2, u"Go"));
  EXPECT_EQ(p.ComboText(), u"Copy of English");
  EXPECT_TRUE(DeleteEnabled(p));
  ASSERT_TRUE(g.UserSetCell(Row(p, 0, 5), 0, u"0"));
  EXPECT_EQ(p.Combo().Count(), 2);  // the copy is writable: no second copy

  // OK asks with Yes and No; Yes saves under the name in the edit.
  driver_->Then(UiStep::Click(core::ThemePromptDlg::kYesId).For(u"Label Theme"));
  d->OnOK();
  const auto& asked = driver_->snapshots.back();
  EXPECT_EQ(asked.caption, String(335));
  EXPECT_EQ(asked.texts.at(core::ThemePromptDlg::kYesId), u"&Yes");
  EXPECT_EQ(asked.texts.at(core::ThemePromptDlg::kNoId), u"&No");
  EXPECT_EQ(asked.texts.at(core::ThemePromptDlg::kNameId), u"Copy of English");
  EXPECT_EQ(ReadAddInSetting(std::u16string(u"PlayerLabelTheme")), u"Copy of English");
  ASSERT_TRUE(fs::exists(user_ / "label_themes" / "Copy of English.xml"));

  // The publishing model reads the saved theme: the grid's texts, and
  // nothing for the slide indicator where it has no rows.
  DLabelThemes reader;
  EXPECT_EQ(reader.GetCurrentTheme(), u"Copy of English");
  EXPECT_EQ(reader.GetLabels(0, 0), (std::vector<std::u16string>{u"Go", u"Pause"}));
  EXPECT_EQ(reader.GetLabels(1, 3), (std::vector<std::u16string>{u"", u""}));
  EXPECT_FALSE(reader.IsControlVisible(0, 5));

  // Next time: editing English again gives the next free copy name.
  auto again = Open(3);
  auto& q = again->LabelsPage();
  EXPECT_EQ(q.ComboText(), u"Copy of English");
  EXPECT_EQ(q.Grid().CellAt(Row(q, 0, 0), 2)->text, u"Go");
  ASSERT_TRUE(q.Combo().UserSelect(Item(q, u"English")));
  EXPECT_EQ(q.Grid().CellAt(Row(q, 0, 0), 2)->text, u"Play");
  ASSERT_TRUE(q.Grid().UserSetCell(Row(q, 0, 1), 2, u"On"));
  EXPECT_EQ(q.ComboText(), u"Copy of English 1");
  ExpectScriptUsedUp();
}

TEST_F(LabelsTabTest, PromptsRefuseEnglishAndUnsavedCopiesGoOnNo) {
  WriteUserTheme("sky.xml", "Blue%20Sky");
  WriteFile(common_ / "label_themes" / "shared.xml", "<labelTheme themeName=\"Shared\"/>");
  auto d = Open(3);
  auto& p = d->LabelsPage();
  ASSERT_TRUE(p.Combo().UserSelect(Item(p, u"Shared")));
  EXPECT_FALSE(DeleteEnabled(p));

  // An edit of the shared theme makes a copy; leaving it unsaved with No
  // takes the copy away again.
  ASSERT_TRUE(p.Grid().UserSetCell(Row(p, 0, 0), 2, u"Go"));
  EXPECT_EQ(p.ComboText(), u"Copy of Shared");
  // Cancel keeps the copy selected with its edits.
  driver_->Then(UiStep::Click(ui::kIdCancel));
  ASSERT_TRUE(p.Combo().UserSelect(Item(p, u"English")));
  EXPECT_EQ(p.ComboText(), u"Copy of Shared");
  EXPECT_TRUE(p.IsDirty());
  EXPECT_EQ(p.Grid().CellAt(Row(p, 0, 0), 2)->text, u"Go");
  driver_->Then(UiStep::Click(ui::kIdNo));
  ASSERT_TRUE(p.Combo().UserSelect(Item(p, u"English")));
  EXPECT_EQ(Messages().back(), String(338));
  EXPECT_EQ(Item(p, u"Copy of Shared"), -1);
  EXPECT_TRUE(p.Themes().IsThemeReadOnly(u"Copy of Shared"));  // unknown again
  EXPECT_FALSE(p.IsDirty());

  // Save As: "english" is refused and the prompt stays; "Blue" is a theme
  // of its own beside "Blue Sky".
  driver_->Then(
      {UiStep::Type(core::ThemePromptDlg::kNameId, u"english"), UiStep::Click(core::ThemePromptDlg::kYesId),
       UiStep::Enter(), UiStep::Type(core::ThemePromptDlg::kNameId, u""),
       UiStep::Click(core::ThemePromptDlg::kYesId), UiStep::Enter(),
       UiStep::Type(core::ThemePromptDlg::kNameId, u"Blue"), UiStep::Click(core::ThemePromptDlg::kYesId)});
  ASSERT_TRUE(p.Get<ui::Button>(core::PrefCustomPlayerDlg::kSaveAsId)->Click());
  auto messages = Messages();
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[messages.size() - 2], String(336));
  EXPECT_EQ(messages.back(), String(337));
  EXPECT_EQ(p.ComboText(), u"Blue");
  EXPECT_NE(Item(p, u"Blue Sky"), -1);
  EXPECT_TRUE(fs::exists(user_ / "label_themes" / "Blue.xml"));
  EXPECT_TRUE(DeleteEnabled(p));

  // Delete asks Yes or No and removes the file.
  driver_->Then(UiStep::Click(core::ThemePromptDlg::kYesId));
  ASSERT_TRUE(p.Get<ui::Button>(core::PrefCustomPlayerDlg::kDeleteId)->Click());
  EXPECT_EQ(driver_->snapshots.back().texts.at(core::ThemePromptDlg::kYesId), u"&Yes");
  EXPECT_FALSE(fs::exists(user_ / "label_themes" / "Blue.xml"));
  EXPECT_EQ(Item(p, u"Blue"), -1);
  EXPECT_TRUE(fs::exists(user_ / "label_themes" / "sky.xml"));
  ExpectScriptUsedUp();
}

TEST_F(LabelsTabTest, PublishOptionsOpenOnTheLabelsTab) {
  // Save As exists only on the Labels tab: its prompt opening shows which
  // tab the run started on.
  driver_->Then({UiStep::Click(core::PrefCustomPlayerDlg::kSaveAsId), UiStep::Escape().For(u"Label Theme"),
                 UiStep::Escape().For(u"Options")});
  StartPublishOptions();
  EXPECT_EQ(DialogsOpened(), (std::vector<std::u16string>{u"Options", u"Label Theme"}));
  ExpectScriptUsedUp();
}

// Everything the options write where the user's settings live, and the
// player's trust list, is for the owner's eyes only: config.xml holds the
// enciphered server password, and older files readable by all are
// tightened when they are rewritten.
TEST_F(LabelsTabTest, EverySettingsFileIsReadableByItsOwnerOnly) {
  const mode_t savedMask = umask(022);
  WriteConfig("\t<serverPort>80</serverPort>\n");
  WriteFile(user_ / "pptconversion_config.xml", "<xml>\n</xml>\n");
  for (const char* f : {"config.xml", "pptconversion_config.xml"})
    fs::permissions(user_ / f, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::others_read);
  auto d = Open(3);
  auto& p = d->LabelsPage();
  ASSERT_TRUE(p.Grid().UserSetCell(Row(p, 0, 0), 2, u"Go"));
  driver_->Then(UiStep::Click(core::ThemePromptDlg::kYesId).For(u"Label Theme"));
  d->OnOK();
  const fs::path trusted = data_ / "published";
  fs::create_directories(trusted);
  ASSERT_TRUE(AddFlashTrustPath(Utf8ToWide(trusted.string())));
  ASSERT_TRUE(AddFlashTrustPath(Utf8ToWide((trusted / "second").string())));  // the list rewritten
  umask(savedMask);

  std::vector<fs::path> files = {
      user_ / "config.xml", user_ / "pptconversion_config.xml",
      user_ / "label_themes" / "Copy of English.xml",
      fs::path(WideToUtf8(GetFlashTrustFileFolder())) / WideToUtf8(GetFlashTrustFileName())};
  // The settings store's own files.
  for (const auto& e : fs::recursive_directory_iterator(home_))
    if (e.is_regular_file() && e.path().string().rfind(data_.string(), 0) != 0) files.push_back(e.path());
  ASSERT_GT(files.size(), 4u) << "the store wrote its values";
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    ASSERT_TRUE(fs::exists(f));
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
  ExpectScriptUsedUp();
}

// ---- Branding and Headshot ----

class BrandingTest : public OptionsDialogTest {
protected:
  void SetUp() override {
    OptionsDialogTest::SetUp();
    platform::flash::RegisterPlayerForProcess();
    outside_ = data_ / "pictures";
    WriteFile(outside_ / "logo.swf", "new logo");
    WriteFile(outside_ / "brand.jpg", "brand");
    WriteFile(user_ / "logo.swf", "old logo");
    WriteAddInSetting(u"PlayerLogo", u"logo.swf");
  }
  void Browse(PreferencesDlg& d, const fs::path& file) {
    driver_->Then(UiStep::ChooseFiles({Utf8ToWide(file.string())}));
    ASSERT_TRUE(d.BrandingPage().Get<ui::Button>(core::PrefPlayerDlg::kBrowseId)->Click());
  }
  static std::u16string Setting(const char16_t* name) { return ReadAddInSetting(std::u16string(name)); }
  fs::path outside_;
};

TEST_F(BrandingTest, ColourTextsAreRepairedAndPicked) {
  struct Case {
    const char16_t* stored;
    const char16_t* shown;
    uint32_t bgr;
  } cases[] = {
      {u"ff8800", u"FF8800", 0x0088FF},   {u"FF88", u"FF8800", 0x0088FF},
      {u"12345678", u"123456", 0x563412}, {u"zz", u"000000", 0},
      {u"12G", u"120000", 0x000012},
  };
  for (const Case& c : cases) {
    WriteAddInSetting(u"PlayerBGColor", c.stored);
    auto d = Open(5);
    auto& b = d->BrandingPage();
    EXPECT_EQ(b.GetItemText(core::PrefPlayerDlg::kColorTextId), c.shown);
    EXPECT_EQ(b.Get<ui::ColorPicker>(core::PrefPlayerDlg::kColorPickerId)->Color(), c.bgr);
    d->OnOK();
    EXPECT_EQ(Setting(u"PlayerBGColor"), c.shown);
  }
  // The picker is the only way to change it.
  driver_->Then({UiStep::PickColor(core::PrefPlayerDlg::kColorPickerId, 0xAB0201), UiStep::Enter()});
  core::OpenOptionsDialog(5);
  EXPECT_EQ(Setting(u"PlayerBGColor"), u"0102AB");
  ExpectScriptUsedUp();
}

TEST_F(BrandingTest, BrowseKeepsTheNamedCopyUntilOk) {
  auto d = Open(5);
  auto& b = d->BrandingPage();
  EXPECT_EQ(b.CurrentName(), u"logo.swf");
  // A file of the same name from elsewhere: the copy the settings name
  // stays, the new one gets its own name.
  Browse(*d, outside_ / "logo.swf");
  const std::u16string copy = b.CurrentName();
  EXPECT_NE(copy, u"logo.swf");
  EXPECT_EQ(ReadAll(user_ / WideToUtf8(copy)), "new logo");
  EXPECT_EQ(b.PreviewMovie(), Utf8ToWide((user_ / WideToUtf8(copy)).string()));
  EXPECT_EQ(b.Flash().GetMovie(), b.PreviewMovie());
  d->OnCancel();
  EXPECT_EQ(Setting(u"PlayerLogo"), u"logo.swf");
  EXPECT_EQ(ReadAll(user_ / "logo.swf"), "old logo");
  EXPECT_FALSE(fs::exists(user_ / WideToUtf8(copy)));

  // Browse twice, then OK: the last file is named, the others are gone,
  // except a copy the headshot still names.
  WriteAddInSetting(u"PlayerHeadshot", u"logo.swf");
  auto e = Open(5);
  Browse(*e, outside_ / "logo.swf");
  const std::u16string first = e->BrandingPage().CurrentName();
  Browse(*e, outside_ / "brand.jpg");
  EXPECT_FALSE(fs::exists(user_ / WideToUtf8(first)));
  e->OnOK();
  EXPECT_EQ(Setting(u"PlayerLogo"), u"brand.jpg");
  EXPECT_EQ(ReadAll(user_ / "brand.jpg"), "brand");
  EXPECT_TRUE(fs::exists(user_ / "logo.swf"));

  // Choosing the copy itself keeps it; Remove then OK stores nothing and
  // lets the copy go.
  auto f = Open(5);
  Browse(*f, user_ / "brand.jpg");
  EXPECT_EQ(f->BrandingPage().CurrentName(), u"brand.jpg");
  EXPECT_EQ(ReadAll(user_ / "brand.jpg"), "brand");
  ASSERT_TRUE(f->BrandingPage().Get<ui::Button>(core::PrefPlayerDlg::kRemoveId)->Click());
  EXPECT_TRUE(f->BrandingPage().PreviewMovie().empty());
  EXPECT_EQ(f->BrandingPage().PlaceholderBitmap(), 234u);
  f->OnOK();
  EXPECT_EQ(Setting(u"PlayerLogo"), u"");
  EXPECT_FALSE(fs::exists(user_ / "brand.jpg"));
  ExpectScriptUsedUp();
}

TEST_F(BrandingTest, HeadshotAndNamesThatAreNoBareNames) {
  WriteFile(user_.parent_path() / "evil.swf", "keep me");
  WriteAddInSetting(u"PlayerLogo", u"../evil.swf");
  WriteAddInSetting(u"PlayerHeadshot", u"face.jpg");
  WriteAddInSetting(u"PlayerHeadshotText", u"Dr. Ann");
  WriteFile(user_ / "face.jpg", "face");
  auto d = Open(4);
  EXPECT_EQ(d->BrandingPage().CurrentName(), u"");
  EXPECT_TRUE(d->BrandingPage().PreviewMovie().empty());
  auto& h = d->HeadshotPage();
  EXPECT_EQ(h.CurrentName(), u"face.jpg");
  EXPECT_EQ(h.GetItemText(core::PrefPlayerHeadshotDlg::kTextId), u"Dr. Ann");
  EXPECT_EQ(h.Get<DButton>(core::PrefPlayerHeadshotDlg::kRemoveId)->Tooltip(),
            u"Remove the current file. The published player will not display the image.");
  ASSERT_TRUE(h.Get<ui::Button>(core::PrefPlayerHeadshotDlg::kRemoveId)->Click());
  EXPECT_EQ(h.PlaceholderBitmap(), 253u);
  h.SetItemText(core::PrefPlayerHeadshotDlg::kTextId, u"Prof. Ann");
  d->OnOK();
  EXPECT_EQ(Setting(u"PlayerHeadshot"), u"");
  EXPECT_EQ(Setting(u"PlayerHeadshotText"), u"Prof. Ann");
  EXPECT_FALSE(fs::exists(user_ / "face.jpg"));
  EXPECT_TRUE(fs::exists(user_.parent_path() / "evil.swf"));
}

}  // namespace

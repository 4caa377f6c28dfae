/*
 * Checks how the settings file is found, parsed, written and replaced by defaults, down to the
 * text helpers beneath it, and then the version strings and the player's fixed tables. Settings
 * tests run on a fixture that gives each a fresh folder and points the environment and the stored
 * install path into it; the tests of strings and tables need no such setup. Tests place exact
 * bytes on disk, let a Configuration load them and compare its fields. Anything that changes a
 * stored setting must reset the settings caches before the next load.
 */
#include "core/Configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/FixedTables.h"
#include "platform/process/Process.h"
#include "platform/ui/UiDriver.h"
#include "shared/Settings.h"
#include "platform/testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace core;

namespace {

std::u16string U16(const std::string& s) { return platform::ui::FromUtf8(s); }

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode keeps carriage returns and the 0x1A byte as given. The stream is a temporary, so the
// file is closed when the statement ends and can be read at once.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The folder is wiped at the start of a test, not at its end, so its files remain for inspection
// afterwards. It is named after the test alone, without the suite, so another suite using the same
// binary directory needs different test names.
class ConfigurationTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = fs::path(FW_TEST_BINARY_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(home_);
    fs::create_directories(home_);
    setenv("FENWRIGHT_HOME", (home_ / "settings").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "user").c_str(), 1);
    setenv("XDG_DATA_DIRS", ((home_ / "common").string() + ":/usr/share").c_str(), 1);
    // The path is stored with a trailing slash; the load tests expect installPath without it.
    WriteAddInSetting(u"InstallPath", U16((home_ / "install/").string()));
    // Comes after the environment and the install path are set, so that nothing cached by an
    // earlier test answers for this one.
    ResetSettingsCaches();
  }
  fs::path UserFile() const { return home_ / "user/Vandrelite/Fenwright/4.0/config.xml"; }
  // Lies under the first entry of XDG_DATA_DIRS, the only one the tests write to.
  fs::path CommonFile() const { return home_ / "common/Vandrelite/Fenwright/4.0/config.xml"; }
  fs::path home_;
};

TEST(TextFunctions, GetXmlValueTakesTheTextBetweenTheFirstTags) {
  struct Case {
    const char16_t* text;
    const char16_t* key;
    const char16_t* value;
  };
  // The value comes back raw: spaces are kept and entities such as &amp; stay undecoded. A
  // missing, incomplete or differently cased tag gives an empty text, the same answer as an empty
  // element.
  const Case cases[] = {
      {u"<xml>\n\t<serverPort>8080</serverPort>\n</xml>\n", u"serverPort", u"8080"},
      {u"<a>x &amp; y</a>", u"a", u"x &amp; y"},
      {u"<a> padded </a><a>second</a>", u"a", u" padded "},
      {u"</a>before<a>", u"a", u""},  // closing tag first
      {u"<a>no end", u"a", u""},
      {u"<A>case</A>", u"a", u""},
      {u"<a></a>", u"a", u""},
      {u"<ab>x</ab>", u"a", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetXmlValue(c.text, c.key), c.value) << platform::ui::ToUtf8(c.text);
}

TEST(TextFunctions, SetXmlValueReplacesOrInsertsBeforeTheLastXmlEnd) {
  struct Case {
    const char16_t* before;
    const char16_t* key;
    const char16_t* value;
    const char16_t* after;
  };
  // A new key is a whole line: tab, element, line feed. In the row without an xml end, "<a>\n" is
  // split before its final line feed, which gives "<a>", the new line, then the old line feed;
  // hence the two line feeds at the end.
  const Case cases[] = {
      {u"<xml>\n\t<a>1</a>\n</xml>\n", u"a", u"22", u"<xml>\n\t<a>22</a>\n</xml>\n"},
      {u"<xml>\n</xml>\n", u"b", u"v", u"<xml>\n\t<b>v</b>\n</xml>\n"},
      // Lines after the end tag: the new key still goes before "</xml>".
      {u"<xml>\n</xml>\n\n\n", u"b", u"v", u"<xml>\n\t<b>v</b>\n</xml>\n\n\n"},
      {u"<xml>\n</xml>", u"b", u"v", u"<xml>\n\t<b>v</b>\n</xml>"},
      // A key without its closing tag stays as it is.
      {u"<xml>\n\t<a>1\n</xml>\n", u"a", u"2", u"<xml>\n\t<a>1\n</xml>\n"},
      // No xml end: before the last character; an empty text gets the line.
      {u"<a>\n", u"b", u"v", u"<a>\t<b>v</b>\n\n"},
      {u"", u"b", u"v", u"\t<b>v</b>\n"},
  };
  for (const Case& c : cases) {
    std::u16string text = c.before;
    SetXmlValue(text, c.key, c.value);
    EXPECT_EQ(text, c.after) << platform::ui::ToUtf8(c.before);
  }
}

TEST_F(ConfigurationTest, TextFilesKeepBytesAndWriteCrLf) {
  fs::path file = home_ / "t.txt";
  // The literal is split because "af" would otherwise be read as further hex digits of \x1A. The
  // length of 12 takes in the ten bytes through 0x1A and two more, which must not show up in the
  // loaded text.
  WriteBytes(file, std::string("a\r\nb\rc\xE9\r\n\x1A"
                               "after",
                               12));
  // Only CR LF pairs become a line feed; the lone CR stays. Byte 0xE9 becomes U+00E9, and reading
  // ends at 0x1A.
  EXPECT_EQ(LoadTextFile(U16(file.string())), u"a\nb\rc\u00E9\n");
  EXPECT_EQ(LoadTextFile(U16((home_ / "missing.txt").string())), u"");

  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  ASSERT_TRUE(SaveTextFile(U16(file.string()), u"x\ny\u00FF\u0100\u20AC\n"));
  // Characters up to U+00FF are written as one byte of the same value; those above become "?", the
  // euro sign too. Saving such text therefore loses them for good.
  EXPECT_EQ(ReadBytes(file), "x\r\ny\xFF??\r\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
      << "readable by its owner only, also after a file readable by all";
  // Saving does not create missing folders; it reports failure instead.
  EXPECT_FALSE(SaveTextFile(U16((home_ / "no/such/folder/f.txt").string()), u"x"));
}

TEST_F(ConfigurationTest, AWrittenSettingsFilePassesXmllintWithCrLfEnds) {
  std::u16string text = u"<xml>\n\t<!-- Preconversion params (per bit)\n\t\t1. WordArt\n\t-->\n</xml>\n";
  SetXmlValue(text, u"serverIP", u"host.example");
  SetXmlValue(text, u"serverPort", u"8080");
  // The second value for the port must replace the first, leaving one line directly before the end
  // tag.
  SetXmlValue(text, u"serverPort", u"81");
  fs::path file = home_ / "config.xml";
  ASSERT_TRUE(SaveTextFile(U16(file.string()), text));
  std::string bytes = ReadBytes(file);
  EXPECT_NE(bytes.find("\t<serverPort>81</serverPort>\r\n</xml>\r\n"), std::string::npos) << bytes;
  // The text starts with "<xml>", so no line feed is at index 0 and i - 1 stays in range.
  for (size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
    EXPECT_EQ(bytes[i - 1], '\r');
  FW_NEED_TOOL(fw_test::Installed("/usr/bin/xmllint"), "needs xmllint");
  platform::process::RunResult r =
      platform::process::Run({"/usr/bin/xmllint", "--noout", file.string()}, {}, 20000);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(ConfigurationTest, LoadReadsEveryKeyAndMissingKeysReplaceTheDefaults) {
  WriteBytes(UserFile(),
             "<xml>\r\n\t<serverIP>srv</serverIP>\r\n\t<serverPort>8080x</serverPort>\r\n"
             "\t<proxyAddress>BYPASS</proxyAddress>\r\n\t<username>ann</username>\r\n\t<password>p&amp;w</"
             "password>\r\n"
             "\t<soundQuality>3</soundQuality>\r\n\t<mapAnimation>TRUE</mapAnimation>\r\n\t<tocmason>1</"
             "tocmason>\r\n"
             "\t<preConvertConfig>31</preConvertConfig>\r\n\t<lendingSite>http://x</lendingSite>\r\n"
             "\t<courseTitle>T</courseTitle>\r\n</xml>\r\n\x1A<flashFormat>9</flashFormat>");
  Configuration c;
  ASSERT_TRUE(c.Load());
  EXPECT_EQ(c.installPath, U16((home_ / "install").string()));
  EXPECT_EQ(c.serverAddress, u"srv");
  // Leading digits count and the rest is dropped: "8080x" gives 8080.
  EXPECT_EQ(c.serverPort, 8080);
  EXPECT_EQ(c.proxyAddress, u"BYPASS");
  EXPECT_EQ(c.userName, u"ann");
  EXPECT_EQ(c.password, u"p&amp;w");
  EXPECT_EQ(c.soundQuality, 3);
  EXPECT_TRUE(c.mapAnimation);
  EXPECT_FALSE(c.tocBuilder);          // "1" is not true
  EXPECT_FALSE(c.generateSCORMFiles);  // missing: false, not the default
  EXPECT_EQ(c.flashFormat, 0);         // after the end-of-file byte
  EXPECT_EQ(c.preConversionSettings, u"31");
  EXPECT_EQ(c.courseTitle, u"T");
  EXPECT_EQ(c.versionText, u"4.7.1.326");
  EXPECT_EQ(c.buildDate.size(), 8u);
  EXPECT_TRUE(c.loaded);
  // Loaded once: a changed file is read again only by Reload.
  WriteBytes(UserFile(), "<xml>\n\t<serverPort>81</serverPort>\n</xml>\n");
  EXPECT_TRUE(c.Load());
  EXPECT_EQ(c.serverPort, 8080);
  EXPECT_TRUE(c.Reload());
  EXPECT_EQ(c.serverPort, 81);
  // Reload does not merge: the new file has no serverIP, so the earlier "srv" is gone.
  EXPECT_EQ(c.serverAddress, u"");
}

TEST_F(ConfigurationTest, LoadFailsWithoutInstallPathOrTextAndWritesTheDefaultsWithoutAFile) {
  WriteBytes(CommonFile(), "<xml>\n\t<serverIP>common</serverIP>\n</xml>\n");
  // The mode is set explicitly because the umask decides what a newly written file gets.
  chmod(CommonFile().c_str(), 0644);
  {
    Configuration c;
    ASSERT_TRUE(c.Load());  // the all-users file, safely owned
    EXPECT_EQ(c.serverAddress, u"common");
  }
  // An all-users file that others may write does not count: the first
  // start then writes the user's file with the defaults.
  chmod(CommonFile().c_str(), 0666);
  {
    Configuration c;
    ASSERT_TRUE(c.Load());
    EXPECT_EQ(c.serverAddress, u"");
    EXPECT_TRUE(fs::exists(UserFile()));
  }
  chmod(CommonFile().c_str(), 0644);
  // A user file present but empty wins over the all-users one, and fails.
  WriteBytes(UserFile(), "");
  Configuration c;
  EXPECT_FALSE(c.Load());
  EXPECT_FALSE(c.loaded);
  // A failed load leaves the default port in place, while the install path has already been filled
  // in.
  EXPECT_EQ(c.serverPort, 80);
  EXPECT_EQ(c.installPath, U16((home_ / "install").string()));
  // The user file written below has text again, so the empty install path is what makes this load
  // fail.
  WriteAddInSetting(u"InstallPath", u"");
  ResetSettingsCaches();
  WriteBytes(UserFile(), "<xml>\n</xml>\n");
  EXPECT_FALSE(Configuration().Load());
}

TEST(VersionInfo, AnswersTheProductStringsOfItsTranslation) {
  const VersionInfo& v = TheVersionInfo();
  EXPECT_EQ(v.GetProductName(), u"Vandrelite Fenwright");
  EXPECT_EQ(v.GetProductVersion(), u"4.7.1.326");
  EXPECT_EQ(v.GetString(u"ProductVersion", 0x040904B0), u"4.7.1.326");
  // The high word is the language. A request for another language gets an empty string, not the
  // strings of the first.
  EXPECT_EQ(v.GetString(u"ProductVersion", 0x040704B0), u"");
  EXPECT_EQ(v.GetString(u"NoSuchName"), u"");
}

TEST(FixedTables, PrefixesAndPlayerControls) {
  struct Case {
    const char16_t* address;
    const char16_t* prefix;
  };
  const Case cases[] = {{u"HTTP://a", u"http://"}, {u"https://a", u"https://"}, {u"FILE:///c", u"file://"},
                        {u"ftp://a", nullptr},     {u"http:/", nullptr},        {u"", nullptr}};
  for (const Case& c : cases) {
    const char16_t* p = FindServerUrlPrefix(c.address);
    // "-" stands for a null pointer on both sides, so no string is built from null. A match
    // ignores case but returns the table's lower-case spelling.
    EXPECT_EQ(p ? std::u16string(p) : u"-", c.prefix ? std::u16string(c.prefix) : u"-");
  }
  EXPECT_EQ(IsPlayerControlAvailable(1, 3), 0);
  EXPECT_EQ(IsPlayerControlAvailable(0, 3), 1);
  EXPECT_FALSE(CanHidePlayerControl(0, 14));
  EXPECT_FALSE(CanHidePlayerControl(1, 14));
  // Hiding does not follow from availability: control 13 can be hidden in mode 1 though it is not
  // available there, while 14 is available and cannot be hidden.
  EXPECT_TRUE(CanHidePlayerControl(1, 13));
  EXPECT_EQ(std::u16string(GetWindowModeName(1)), u"Maximized (view mode)");
  EXPECT_EQ(std::u16string(WindowModeNames[3]), u"maximized");
  std::vector<int> maximized;
  for (int c = 0; c < kPlayerControlCount; ++c)
    if (IsPlayerControlAvailable(1, c)) maximized.push_back(c);
  // The full list is compared, so adding or moving a control in the table means updating these
  // indexes.
  EXPECT_EQ(maximized, (std::vector<int>{0, 1, 2, 4, 7, 8, 14}));
  for (int c = 0; c < kPlayerControlCount; ++c) EXPECT_EQ(IsPlayerControlAvailable(0, c), 1);
  EXPECT_EQ(std::u16string(GetPlayerControlName(8)), u"Mute Audio With Background");
  EXPECT_EQ(std::u16string(PlayerControlIds[8]), u"mutewithbackground");
}

}  // namespace

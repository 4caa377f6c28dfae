/*
 * Exercises the settings layer against a store that lives in a folder of the running test, chosen
 * through FENWRIGHT_HOME. Values are written with the raw registry functions or the named setters
 * and read back through the getters, which look at the current user first and the local machine
 * second. The install path and the user name are kept after their first read, so a test that
 * changes the install path calls ResetSettingsCaches before it reads again. The last tests load a
 * small library from the bin folder below the install path.
 */
#include "shared/Settings.h"

#include "platform/fs/Fs.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace reg = platform::registry;

namespace {

// Every test gets an empty settings home of its own.
class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = std::string(FW_TEST_BINARY_DIR) + "/settings-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run may have left behind if it ended before TearDown.
    platform::fs::RemoveTree(home_);
    setenv("FENWRIGHT_HOME", home_.c_str(), 1);
    // The caches outlive a single test, so without this a path or user name read by the previous
    // test could answer here.
    ResetSettingsCaches();
  }
  void TearDown() override {
    unsetenv("FENWRIGHT_HOME");
    platform::fs::RemoveTree(home_);
    ResetSettingsCaches();
  }
  // Writes below the settings root of the local machine, which the named setters do not touch.
  // Tests use it to supply the fallback value that a user's own value then hides.
  void SetMachine(const std::u16string& subkey, const std::u16string& name, const std::u16string& text) {
    WriteRegistryValue(HKEY_LOCAL_MACHINE, JoinWithBackslash(kSettingsRoot, subkey), name, text, REG_SZ);
  }
  std::string home_;
};

TEST(SettingsText, JoinWithBackslash) {
  EXPECT_EQ(JoinWithBackslash(u"Software\\Vandrelite\\Fenwright", u"\\AddIn"),
            u"Software\\Vandrelite\\Fenwright\\AddIn");
  // Whichever side brings a backslash, exactly one ends up between the parts. An empty left part
  // still gets one, so joining "" and "B" gives "\B".
  for (auto [a, b] : {std::pair{u"A", u"B"}, {u"A\\", u"\\B"}, {u"A\\", u"B"}, {u"A", u"\\B"}})
    EXPECT_EQ(JoinWithBackslash(a, b), u"A\\B");
  EXPECT_EQ(JoinWithBackslash(u"", u"B"), u"\\B");
  EXPECT_EQ(JoinWithBackslash(std::string("A\\"), std::string("\\B")), "A\\B");
  EXPECT_EQ(GetParentKeyPath(u"A\\B\\C"), u"A\\B");
  EXPECT_EQ(GetParentKeyPath(u"A"), u"");
}

TEST(SettingsText, ParseBoolText) {
  struct Row {
    const char16_t* text;
    bool defaultValue, result;
  } rows[] = {
      {u"TRUE", false, true}, {u"1", false, true},     {u"yes", false, false}, {u"", false, false},
      {u"0", true, false},    {u"False", true, false}, {u"yes", true, true},   {u"", true, true},
      {nullptr, true, true},  {nullptr, false, false}, {u"true", true, true},  {u"false", false, false},
  };
  // Text that is neither true, false, 1 nor 0 yields the default: "yes" is false with a false
  // default and true with a true one. A null pointer and empty text behave the same way.
  for (const Row& r : rows) EXPECT_EQ(ParseBoolText(r.text, r.defaultValue), r.result);
  EXPECT_TRUE(ParseBoolText("True", false));
}

TEST_F(SettingsTest, ValueEncodings) {
  const std::u16string key = u"Software\\Test";
  struct Row {
    std::u16string name, written;
    uint32_t type;
    std::u16string read;
  } rows[] = {
      {u"Text", u"hello", REG_SZ, u"hello"},
      {u"Number", u"70000", REG_DWORD, u"70000"},
      {u"AllOnes", u"0xFFFFFFFF", REG_DWORD, u"-1"},
      {u"Negative", u"-5", REG_DWORD, u"-5"},
      {u"Binary", u"caf\u00E9|/out", REG_BINARY, u"caf\u00E9|/out"},
  };
  for (const Row& r : rows) WriteRegistryValue(HKEY_CURRENT_USER, key, r.name, r.written, r.type);
  // Reading starts after the last write, so this also shows that values under one key do not
  // disturb each other. A REG_DWORD reads back as a signed decimal, which is why 0xFFFFFFFF
  // returns as -1.
  for (const Row& r : rows) {
    std::u16string out;
    EXPECT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, key, r.name, &out));
    EXPECT_EQ(out, r.read);
  }
  // A binary text is 8-bit text padded with zeros to 1,024 bytes.
  auto raw = reg::ReadValue(HKEY_CURRENT_USER, key, u"Binary");
  // Stops the test here if the value is absent, because the lines below dereference it. The text
  // has nine characters, so byte 3 is the accented letter and byte 9 is the first of the padding.
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->bytes.size(), 1024u);
  EXPECT_EQ(raw->bytes[3], 0xE9);
  EXPECT_EQ(raw->bytes[9], 0);
  // A number that is no number is not written.
  WriteRegistryValue(HKEY_CURRENT_USER, key, u"Bad", u"12x", REG_DWORD);
  // A null output pointer is allowed and turns the read into a check for existence.
  EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, key, u"Bad", nullptr));
}

TEST_F(SettingsTest, ReadKeepsOutTextForEmptyData) {
  WriteRegistryValue(HKEY_CURRENT_USER, u"K", u"Empty", u"", REG_SZ);
  std::u16string out = u"unchanged";
  EXPECT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, u"K", u"Empty", &out));
  // Success does not mean that the output was assigned, so a caller must give the string a
  // sensible value before the call.
  EXPECT_EQ(out, u"unchanged");
  EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, u"K", u"Missing", &out));
}

TEST_F(SettingsTest, LongTexts) {
  std::u16string longest(1023, u'x'), tooLong(1024, u'y');
  WriteRegistryValue(HKEY_CURRENT_USER, u"K", u"Longest", longest, REG_SZ);
  // 1,023 characters is the longest text that is accepted; one more is refused as a whole, not
  // cut.
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, u"K", u"Longest"), longest);
  WriteRegistryValue(HKEY_CURRENT_USER, u"K", u"Longest", tooLong, REG_SZ);  // refused: old value stays
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, u"K", u"Longest"), longest);
  // A longer value written by someone else cannot be read.
  reg::WriteValue(HKEY_CURRENT_USER, u"K", u"Foreign", reg::Value::String(tooLong));
  EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, u"K", u"Foreign", nullptr));
  // A binary text keeps its first 1,023 bytes.
  WriteRegistryValue(HKEY_CURRENT_USER, u"K", u"Bin", std::u16string(2000, u'b'), REG_BINARY);
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, u"K", u"Bin"), std::u16string(1023, u'b'));
}

TEST_F(SettingsTest, CurrentUserBeforeLocalMachine) {
  SetMachine(kAddInKey, u"OnlyMachine", u"m");
  SetMachine(kAddInKey, u"Both", u"machine");
  WriteAddInSetting(u"Both", u"user");
  // The machine's value answers only because the user has none of that name; a name found in
  // neither place reads as empty text.
  EXPECT_EQ(ReadAddInSetting(u"OnlyMachine"), u"m");
  EXPECT_EQ(ReadAddInSetting(u"Both"), u"user");
  EXPECT_EQ(ReadAddInSetting(u"Nowhere"), u"");
  // An empty user value still hides the machine's.
  WriteAddInSetting(u"Both", u"");
  EXPECT_EQ(ReadAddInSetting(u"Both"), u"");
  // Writes go to the current user only.
  EXPECT_EQ(ReadRegistryText(HKEY_LOCAL_MACHINE, u"Software\\Vandrelite\\Fenwright\\AddIn", u"Both"),
            u"machine");
  EXPECT_EQ(ReadAddInSetting(std::string("OnlyMachine")), "m");
}

TEST_F(SettingsTest, Booleans) {
  // Nothing is stored yet, so these three lines show the built-in defaults: true, false and true.
  EXPECT_TRUE(GetGenerateTOCShapesSetting());
  EXPECT_FALSE(GetResampleMP3Setting());
  EXPECT_TRUE(ReadCustomPlayerBool(u"ShowVolume"));
  SetMachine(kAddInKey, u"ResampleMP3", u"1");
  EXPECT_TRUE(GetResampleMP3Setting());
  SetResampleMP3Setting(false);  // the user's value wins
  EXPECT_FALSE(GetResampleMP3Setting());
  EXPECT_EQ(ReadAddInSetting(u"ResampleMP3"), u"false");
  SetMachine(kCustomPlayerKey, u"ShowVolume", u"yes");
  // The machine's "yes" is not a recognised boolean, so the default of true stands.
  EXPECT_TRUE(ReadCustomPlayerBool(u"ShowVolume"));
  WriteCustomPlayerBool(u"ShowVolume", false);
  EXPECT_FALSE(ReadCustomPlayerBool(u"ShowVolume"));
  SetGenerateTOCShapesSetting(false);
  EXPECT_FALSE(GetGenerateTOCShapesSetting());
}

TEST_F(SettingsTest, NamedSettings) {
  SetPPTVersionSetting(u"11");
  EXPECT_EQ(GetPPTVersionSetting(), u"11");
  WriteSmartObjectsSetting(u"LastFolder", u"/x");
  EXPECT_EQ(ReadSmartObjectsSetting(u"LastFolder"), u"/x");
  // The exact lowercase word "none" reads back as an empty folder, while "None" is treated as
  // ordinary text.
  WriteNarrationWorkingFolder(u"none");
  EXPECT_EQ(ReadNarrationWorkingFolder(), u"");
  WriteNarrationWorkingFolder(u"None");
  EXPECT_EQ(ReadNarrationWorkingFolder(), u"None");
  EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, u"Software\\Vandrelite\\Fenwright\\Narration\\Configuration",
                             u"WorkingFolder"),
            u"None");
}

TEST_F(SettingsTest, InstallPath) {
  struct Row {
    std::u16string stored, path;
  } rows[] = {
      {u"/opt/app/", u"/opt/app"},    {u"C:\\App/", u"C:\\App"},  {u"\\", u"\\"},
      {u"C:\\App\\\\", u"C:\\App\\"}, {u"/opt/app", u"/opt/app"}, {u"", u""},
  };
  for (const Row& r : rows) {
    WriteAddInSetting(u"InstallPath", r.stored);
    // GetInstallPath keeps its first result, so without the reset the second row would still see
    // the first row's path. One closing separator is removed per read: two backslashes leave one,
    // and a path that is just "\" stays as it is.
    ResetSettingsCaches();
    EXPECT_EQ(GetInstallPath(), r.path);
  }
  WriteAddInSetting(u"InstallPath", u"/opt/app");
  ResetSettingsCaches();
  EXPECT_EQ(GetBinFolder(), u"/opt/app/bin");
  EXPECT_EQ(GetThirdPartyPath(u"zlib"), u"/opt/app/bin/ThirdParty/zlib");
  // Cached: a later change is not seen.
  WriteAddInSetting(u"InstallPath", u"/elsewhere");
  EXPECT_EQ(GetInstallPath(), u"/opt/app");
}

TEST_F(SettingsTest, UserCaches) {
  WriteAddInSetting(u"UserName", u"Ann");
  // This first read fixes the name for later calls, so the write of "Bob" below goes unnoticed.
  EXPECT_EQ(GetUserNameSetting(), u"Ann");
  WriteAddInSetting(u"UserName", u"Bob");
  EXPECT_EQ(GetUserNameSetting(), u"Ann");
  EXPECT_EQ(GetUserCompanySetting(), u"");
}

TEST_F(SettingsTest, LoadsLibrariesFromTheBinFolder) {
  // The empty u"" literal in front joins with the macro's text and makes the whole a 16-bit
  // string.
  WriteAddInSetting(u"InstallPath", u"" FW_SHARED_TEST_TREE);
  void* lib = LoadBinLibrary(u"QvTools.so");
  ASSERT_NE(lib, nullptr) << "the test library was not built";
  EXPECT_EQ(LoadBinLibrary(std::string("QvTools.dll")), lib);  // same file, same handle
  EXPECT_NE(GetBinProcAddress(u"QvTools.so", "TestNoArgs"), nullptr);
  EXPECT_EQ(GetBinProcAddress(u"QvTools.so", "NoSuchExport"), nullptr);
  EXPECT_EQ(CallBinExport(u"QvTools.so", "TestNoArgs"), 42);
  // The expected numbers show that the arguments arrive: "abc" with 0 must give 3, and "abcd" with
  // 1 must give 1004. A missing export gives 0, which a caller cannot tell from an export that
  // returns 0.
  EXPECT_EQ(CallBinExport(u"QvTools.so", "TestOneText", "abc", 0), 3);
  EXPECT_EQ(CallBinExport(u"QvTools.so", "TestOneText", u"abcd", 1), 1004);
  EXPECT_EQ(CallBinExport(u"QvTools.so", "TestTwoTexts", "ab", "c", 0), 20001);
  EXPECT_EQ(CallBinExport(u"QvTools.so", "NoSuchExport"), 0);
  // Two frees match the two LoadBinLibrary calls above, which returned the same handle.
  FreeBinLibrary(lib);
  FreeBinLibrary(lib);
}

TEST_F(SettingsTest, LibraryNamesAreBareNames) {
  WriteAddInSetting(u"InstallPath", u"" FW_SHARED_TEST_TREE);
  EXPECT_EQ(LoadBinLibrary(u"Missing.so"), nullptr);
  // Seen from the bin folder this leads to the very library that the previous test loads, so the
  // null comes from the folder part in the name and not from a missing file.
  EXPECT_EQ(LoadBinLibrary(u"../bin/QvTools.so"), nullptr);
  EXPECT_EQ(LoadBinLibrary(u"/usr/lib/x86_64-linux-gnu/libz.so.1"), nullptr);
  EXPECT_EQ(LoadBinLibrary(u""), nullptr);
  // The folder argument is held to the same rule, since ".." would lead from ThirdParty back to
  // bin.
  EXPECT_EQ(LoadThirdPartyLibrary(u"..", u"QvTools.so"), nullptr);
  // The loads above have already read the install path, so the cache is emptied to let the empty
  // path take effect.
  ResetSettingsCaches();
  WriteAddInSetting(u"InstallPath", u"");
  EXPECT_EQ(LoadBinLibrary(u"QvTools.so"), nullptr);  // no installation: nothing from the search path
}

}  // namespace

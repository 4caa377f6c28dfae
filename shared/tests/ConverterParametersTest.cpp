// The run key and the configuration folder of the converter's parameters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "shared/AppHelpers.h"
#include "shared/BlowfishCipher.h"
#include "shared/ConverterParameters.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

namespace fs = std::filesystem;

namespace {

// The clock is passed as a plain function pointer and cannot carry state, so the time is kept here
// where the test can move it.
int64_t g_seconds = 0;
int64_t FixedSeconds() { return g_seconds; }

TEST(RunKeyTest, TwentyUpperHexDigitsSharedWithinOneSecond) {
  std::set<std::string> keys;
  for (uint32_t seed = 0; seed < 2000; ++seed) {
    const std::string key = MakeRunKey(seed);
    ASSERT_EQ(key.size(), 20u);
    for (char c : key) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << key;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 2000u) << "each second gives its own key";
  // Small values keep their leading zeros: some key holds a group below 0x1000.
  bool small = false;
  // A key is five groups of four digits. A group starting with 0 shows that short values are
  // padded, as the fixed length of 20 needs.
  for (const auto& k : keys)
    for (size_t g = 0; g < 20; g += 4) small |= k[g] == '0';
  EXPECT_TRUE(small);

  SetRunKeyClockForTesting(&FixedSeconds);
  g_seconds = 1700000000;
  const std::string first = MakeRunKeyNow();
  EXPECT_EQ(MakeRunKeyNow(), first) << "two runs in one second share the key";
  // The time in seconds is itself the seed, so a key can be made again from its second.
  EXPECT_EQ(first, MakeRunKey(1700000000u));
  g_seconds += 1;
  EXPECT_NE(MakeRunKeyNow(), first);
  // Puts the real clock back for later tests. The checks since it was replaced are EXPECTs, which
  // do not leave the test early.
  SetRunKeyClockForTesting(nullptr);
}

TEST(ConverterConfigFolderTest, TheUsersFolderOnlyWhenItHoldsTheFile) {
  const fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "configfolder";
  // A configuration file left by an earlier run would make the first check find the user's folder.
  fs::remove_all(dir);
  setenv("XDG_DATA_HOME", (dir / "user").c_str(), 1);
  setenv("XDG_DATA_DIRS", (dir / "common").c_str(), 1);
  EXPECT_EQ(ConverterConfigFolder(), GetCommonAppDataFolder()) << "in neither folder: the all-users one";
  // Opening a file for writing does not create its folder, so the folder has to come first.
  fs::create_directories(WideToUtf8(GetUserAppDataFolder()));
  std::ofstream(fs::path(WideToUtf8(GetUserAppDataFolder())) / "pptconversion_config.xml") << "<c/>";
  EXPECT_EQ(ConverterConfigFolder(), GetUserAppDataFolder());
  EXPECT_NE(GetUserAppDataFolder(), GetCommonAppDataFolder());
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
}

TEST(ConverterParametersTest, FieldsEndInTheConfigFolderSeparatorAndPaddingFollowsTheEnd) {
  ConverterParameterFields f;
  f.presentation = u"/w/a.ppt";
  f.output = u"/w/workdir";
  f.configFolder = u"/c";
  f.soundQuality = u"3";
  f.secondSound = u"6";
  const std::string text = FormatConverterParameters(f);
  // Slashes inside the paths become backslashes, which leaves '/' free to separate the fields. The
  // folder gains a closing backslash, "/c" becoming "\c\", and '>' ends the text.
  EXPECT_EQ(text, "\\w\\a.ppt/\\w\\workdir/\\c\\/0/0/3/6>");
  const std::string key = MakeRunKey(7);
  const std::string plain = BlowfishDecipherHex(EncipherConverterParameters(text, key), key);
  // This text is 32 characters long, so 32 % 8 = 0 and a whole block of 8 blanks follows the '>'.
  EXPECT_EQ(plain, text + std::string(8 - text.size() % 8, ' '));
}

}  // namespace

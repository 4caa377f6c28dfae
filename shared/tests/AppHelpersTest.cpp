/*
 * Tests the helpers for publishing status, opening documents, help topics, data folders and the
 * log against real files. The fixture gives each test its own folder and points the settings home
 * into it, resetting the settings caches whenever that home changes. Opening is routed to a small
 * script that records its argument, so a test can compare what would have been opened. Several
 * tests delete the record first, so that its absence proves nothing was opened.
 */
#include "shared/AppHelpers.h"

#include "platform/fs/Fs.h"
#include "platform/process/Process.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace fs = platform::fs;
namespace reg = platform::registry;

namespace {

class AppHelpersTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::string(FW_TEST_BINARY_DIR) + "/app-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A run that was cut short may have left files here that would change the results.
    fs::RemoveTree(dir_);
    ASSERT_TRUE(fs::MakeFolders(dir_));
    setenv("FENWRIGHT_HOME", (dir_ + "/settings").c_str(), 1);
    // Must follow setenv, so that no setting cached under the previous home is used.
    ResetSettingsCaches();
  }
  void TearDown() override {
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
    // Undoes InstallOpener, whose script disappears with the folder on the next line.
    platform::process::SetShellOpenProgram("");
    fs::RemoveTree(dir_);
  }
  std::string Make(const std::string& name, const std::string& text = "x") {
    std::string path = dir_ + "/" + name;
    // Everything before the last slash is created, so "P/talk.ppt" brings its folder P along.
    fs::MakeFolders(path.substr(0, path.rfind('/')));
    // The temporary stream closes at the end of the statement, so the text is written before the
    // path is returned.
    std::ofstream(path) << text;
    return path;
  }
  std::u16string W(const std::string& name) { return Utf8ToWide(dir_ + "/" + name); }
  // An opener of the test's own that records the argument it got.
  std::string InstallOpener() {
    std::string record = dir_ + "/opened";
    // printf '%s' adds no line end, which lets tests compare the record with the argument exactly.
    std::string opener = Make("opener", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n");
    // The script must be executable to be started as a program.
    fs::SetMode(opener, 0755);
    platform::process::SetShellOpenProgram(opener);
    return record;
  }
  void SetFileTime(const std::string& path, time_t seconds) {
    // The first entry is the access time, the second the modification time; both get the same
    // whole second.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
  std::string dir_;
};

TEST_F(AppHelpersTest, PublishStatus) {
  std::string talk = Make("P/talk.ppt");
  SetFileTime(talk, 1700000000);
  Make("Out/Presentation_Files/index.html");
  WritePublishStatus(W("P/talk.ppt"), W("Out"));
  // The entry: 16 hex digits of the file time (low part first), "|", the folder.
  std::u16string entry = ReadProductSetting(kPublishStatusKey, W("P/talk.ppt"));
  // Seconds become 100-nanosecond ticks, shifted from 1970 to the 1601 start of Windows file
  // times: 133444736000000000 here.
  uint64_t ft = 1700000000ull * 10000000 + 116444736000000000ull;
  char expected[32];
  std::snprintf(expected, sizeof expected, "%08X%08X|", static_cast<uint32_t>(ft),
                static_cast<uint32_t>(ft >> 32));
  EXPECT_EQ(entry, AnsiToWide(expected) + W("Out"));
  auto raw =
      reg::ReadValue(HKEY_CURRENT_USER, u"Software\\Vandrelite\\Fenwright\\PublishStatus", W("P/talk.ppt"));
  ASSERT_TRUE(raw);
  // The entry reads back as text above although its stored type is binary.
  EXPECT_EQ(raw->type, reg::ValueType::Binary);

  // 2 needs the start page and a matching file time. 1 means the page exists but the time differs
  // or was not compared; 0 means no page or no entry.
  EXPECT_EQ(ReadPublishStatus(W("P/talk.ppt"), true), 2);
  EXPECT_EQ(ReadPublishStatus(W("P/talk.ppt"), false), 1);
  SetFileTime(talk, 1700000100);  // saved again
  EXPECT_EQ(ReadPublishStatus(W("P/talk.ppt"), true), 1);
  fs::RemoveFile(dir_ + "/Out/Presentation_Files/index.html");
  EXPECT_EQ(ReadPublishStatus(W("P/talk.ppt"), true), 0);
  EXPECT_EQ(ReadPublishStatus(W("P/other.ppt"), true), 0);
}

TEST_F(AppHelpersTest, PublishStatusOfMissingOrMalformedEntries) {
  Make("Out/Presentation_Files/index.html");
  WritePublishStatus(W("P/missing.ppt"), W("Out"));
  // Without a source file the time part is empty, but the bar and the folder are still written.
  EXPECT_EQ(ReadProductSetting(kPublishStatusKey, W("P/missing.ppt")), u"|" + W("Out"));
  // The start page exists, so the missing presentation alone accounts for the 0.
  EXPECT_EQ(ReadPublishStatus(W("P/missing.ppt"), false), 0);
  EXPECT_FALSE(ViewPublishedPresentation(W("P/missing.ppt")));
  // A time text of another length counts as time 0.
  std::string talk = Make("P/talk.ppt");
  // "ABC" cannot match the real file time, so the result is 1 and not 2, while the folder behind
  // the bar still leads to the page.
  WriteProductSetting(kPublishStatusKey, W("P/talk.ppt"), u"ABC|" + W("Out"), REG_BINARY);
  EXPECT_EQ(ReadPublishStatus(W("P/talk.ppt"), true), 1);
  // Without a bar no folder can be split off, hence 0.
  WriteProductSetting(kPublishStatusKey, W("P/talk.ppt"), u"no bar", REG_BINARY);
  EXPECT_EQ(ReadPublishStatus(W("P/talk.ppt"), true), 0);
}

TEST_F(AppHelpersTest, ViewPublishedPresentationOpensTheStartPage) {
  std::string record = InstallOpener();
  Make("P/talk.ppt");
  Make("Out/Presentation_Files/index.html");
  WritePublishStatus(W("P/talk.ppt"), Utf8ToWide(dir_ + "//Out"));  // a doubled separator
  EXPECT_TRUE(ViewPublishedPresentation(W("P/talk.ppt")));
  std::string opened;
  fs::ReadFile(record, &opened);
  // The doubled separator has been reduced to one by the time the opener gets the path.
  EXPECT_EQ(opened, dir_ + "/Out/Presentation_Files/index.html");
  // The real outcome: no page, nothing opened.
  fs::RemoveFile(record);
  fs::RemoveFile(dir_ + "/Out/Presentation_Files/index.html");
  EXPECT_FALSE(ViewPublishedPresentation(W("P/talk.ppt")));
  EXPECT_FALSE(fs::Exists(record));
  EXPECT_FALSE(ViewPublishedPresentation(W("P/never.ppt")));
}

TEST_F(AppHelpersTest, OpeningUrlsAndPaths) {
  std::string record = InstallOpener();
  std::string doc = Make("docs/page.html");
  // Accepted rows show quotes removed, a relative name joined to its folder and a file URL turned
  // into a plain path. The refused ones are an address with a space, a script scheme and a
  // program.
  struct Row {
    std::u16string argument, folder;
    bool opened;
    std::string argumentSeen;
  } rows[] = {
      {u"\"https://example.com/?q=1\"", u"", true, "https://example.com/?q=1"},
      {u"https://example.com/?q=a b", u"", false, ""},
      {u"javascript:alert(1)", u"", false, ""},
      {u"page.html", W("docs"), true, doc},
      {u"\"file://" + W("docs/page.html") + u"\"", u"", true, doc},
      {u"/bin/sh", u"", false, ""},
  };
  for (const Row& r : rows) {
    // Without this, a refused row would read the argument left by the row before it.
    fs::RemoveFile(record);
    EXPECT_EQ(OpenUrlInInternetExplorer(r.argument, r.folder), r.opened) << WideToUtf8(r.argument);
    std::string seen;
    fs::ReadFile(record, &seen);
    EXPECT_EQ(seen, r.argumentSeen);
  }
  fs::RemoveFile(record);
  EXPECT_TRUE(ShellOpenPath(Utf8ToWide(dir_ + "//docs//page.html"), u""));
  std::string seen;
  fs::ReadFile(record, &seen);
  EXPECT_EQ(seen, doc);
  // A file that does not exist is refused.
  EXPECT_FALSE(ShellOpenPath(W("docs/none.html"), u""));
}

TEST(AppHelpers, ParseHexNumber) {
  // Reading stops at the first character that is no hex digit, so "1G" is 1, and after eight
  // digits, so "123456789" loses its 9. The 0x prefix does not count towards the eight.
  const std::pair<const char*, uint32_t> rows[] = {
      {"0x1F", 31},
      {"00000001", 1},
      {"1G", 1},
      {"123456789", 0x12345678},
      {"0x12345678", 0x12345678},
      {"", 0},
      {"zz", 0},
      {"ff", 255},
      {"0X", 0},
  };
  for (const auto& [text, value] : rows) EXPECT_EQ(ParseHexNumber(std::string(text)), value) << text;
}

TEST_F(AppHelpersTest, HelpTopics) {
  // The empty u"" literal makes the joined literals, including the macro's narrow one, a UTF-16
  // string.
  WriteAddInSetting(u"InstallPath", u"" FW_SHARED_TEST_TREE "/");
  std::u16string help = Utf8ToWide(FW_SHARED_TEST_TREE "/FenwrightHelp.chm::\\topic_files\\");
  EXPECT_EQ(HelpTopicReference(u""), help + u"Welcome to fenwright.htm");
  EXPECT_EQ(HelpTopicPage(25), u"LMS Details.htm");
  // An index without a page, negative or too large, gives an empty name.
  EXPECT_EQ(HelpTopicPage(26), u"");
  EXPECT_EQ(HelpTopicPage(-1), u"");
  // The test library's GoToHelpTopic records what it was given.
  std::string record = dir_ + "/help";
  setenv("FW_HELP_RECORD", record.c_str(), 1);
  OpenHelpTopicByIndex(25);
  std::string text;
  fs::ReadFile(record, &text);
  EXPECT_EQ(text, FW_SHARED_TEST_TREE "/FenwrightHelp.chm::\\topic_files\\LMS Details.htm");
  // Null leads to the same welcome page as the empty topic above.
  OpenHelpTopic(nullptr);
  fs::ReadFile(record, &text);
  EXPECT_EQ(text, FW_SHARED_TEST_TREE "/FenwrightHelp.chm::\\topic_files\\Welcome to fenwright.htm");
  // Removed first, so that a record found afterwards could only come from index 99.
  fs::RemoveFile(record);
  OpenHelpTopicByIndex(99);
  EXPECT_FALSE(fs::Exists(record));
  unsetenv("FW_HELP_RECORD");
  // No installation: the request is dropped.
  ResetSettingsCaches();
  WriteAddInSetting(u"InstallPath", u"/no/installation");
  // There is no result to compare; the test only needs the call to return normally.
  OpenHelpTopicByIndex(0);
}

TEST_F(AppHelpersTest, AppDataFolders) {
  setenv("XDG_DATA_HOME", "/data", 1);
  setenv("XDG_DATA_DIRS", "/common:/other", 1);
  EXPECT_EQ(GetUserAppDataFolder(), u"/data/Vandrelite/Fenwright/4.0");
  // Of the colon-separated list, the first folder is taken.
  EXPECT_EQ(GetCommonAppDataFolder(), u"/common/Vandrelite/Fenwright/4.0");
  EXPECT_EQ(GetFlashTrustFolder(), u"/data/Macromedia/Flash Player/#Security/FlashPlayerTrust");
  // Asking for the paths must not create them.
  EXPECT_FALSE(fs::Exists("/data"));
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
}

TEST_F(AppHelpersTest, LogFile) {
  std::string path = dir_ + "/log.txt";
  WriteLogLine(u"before any log file");
  EXPECT_FALSE(fs::Exists(path));
  Make("log.txt", "old content\r\n");
  // These flags keep the old content and write lines without a stamp.
  OpenLogFile(Utf8ToWide(path), true, false);
  WriteLogLine(u"plain");
  std::string text;
  fs::ReadFile(path, &text);
  EXPECT_EQ(text, "old content\r\nplain\r\n");
  // The opposite flags empty the file at once, before any line is written, and put a stamp before
  // each line.
  OpenLogFile(Utf8ToWide(path), false, true);
  fs::ReadFile(path, &text);
  EXPECT_EQ(text, "");
  WriteLogLine(u"stamped \u00E9");
  fs::ReadFile(path, &text);
  // Guards the subtraction below and shows that something precedes the 13-byte tail.
  ASSERT_GT(text.size(), 20u);
  // The accented letter is the single byte E9, so the log is written in the code page and not in
  // UTF-8.
  EXPECT_EQ(text.substr(text.size() - 13), ": stamped \xE9\r\n");
  EXPECT_NE(text.find(':'), std::string::npos);
  // An empty path ends logging, and later lines are dropped.
  OpenLogFile(u"", false, false);
  WriteLogLine(u"dropped");
  fs::ReadFile(path, &text);
  EXPECT_EQ(text.find("dropped"), std::string::npos);
}

}  // namespace

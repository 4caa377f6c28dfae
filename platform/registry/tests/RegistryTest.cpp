/*
 * Runs the settings store through its public calls against real hive files. The fixture gives each
 * test an empty folder of its own and points FENWRIGHT_HOME there, so a test sees only what it
 * wrote itself. Most tests write through the store and read back, while one plants a damaged hive
 * file by hand. Two tests fork child processes that inherit the same folder, to check that
 * parallel writers keep each other's values and that a killed writer leaves a whole value behind.
 */
#include "platform/registry/Registry.h"

#include "platform/fs/Fs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace reg = platform::registry;
using reg::Hive;
using reg::Value;

namespace {

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The test's name is part of the folder, for example "registry-KeyTree", so tests run side by
    // side in separate processes do not touch each other's hives.
    home_ = std::string(FW_TEST_BINARY_DIR) + "/registry-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A run that died before TearDown may have left its files here, and the tests count values
    // exactly.
    platform::fs::RemoveTree(home_);
    setenv("FENWRIGHT_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("FENWRIGHT_HOME");
    platform::fs::RemoveTree(home_);
  }
  std::string home_;
};

// Four levels deep and not created beforehand, so the first write in a test also has to make the
// parents.
const std::u16string kKey = u"Software\\Vandrelite\\Fenwright\\AddIn";

TEST_F(RegistryTest, TypedValuesRoundTrip) {
  // The texts and names hold the characters that carry meaning in a hive file, as the damaged-file
  // test below shows it: "=", "%", "[", "]" and line ends. The row with the empty name is a value
  // in its own right, apart from the one named "Empty".
  const std::pair<std::u16string, Value> rows[] = {
      {u"Text", Value::String(u"C:\\Program Files\\App\\")},
      {u"Odd", Value::String(u"a=b%41\n[x]\r\"q\" \u00E9\u4E2D")},
      {u"Empty", Value::String(u"")},
      {u"", Value::String(u"default value")},
      {u"name=with%odd\nchars", Value::String(u"x")},
      {u"Number", Value::Dword(70000)},
      {u"All ones", Value::Dword(0xFFFFFFFF)},
      {u"Bytes", Value::Binary({0x00, 0x7C, 0xFF, 0x00})},
      {u"No bytes", Value::Binary({})},
  };
  // All rows are written before the first is read, so a write that dropped an earlier value would
  // show.
  for (const auto& [name, value] : rows) ASSERT_TRUE(reg::WriteValue(Hive::CurrentUser, kKey, name, value));
  for (const auto& [name, value] : rows) {
    auto read = reg::ReadValue(Hive::CurrentUser, kKey, name);
    ASSERT_TRUE(read.has_value()) << std::string(name.begin(), name.end());
    EXPECT_TRUE(*read == value) << std::string(name.begin(), name.end());
  }
  EXPECT_FALSE(reg::ReadValue(Hive::CurrentUser, kKey, u"Missing"));
  EXPECT_FALSE(reg::ReadValue(Hive::LocalMachine, kKey, u"Text"));  // hives are separate
  EXPECT_EQ(platform::fs::Mode(reg::HiveFile(Hive::CurrentUser)), 0600);
}

TEST_F(RegistryTest, KeysAndNamesIgnoreCase) {
  ASSERT_TRUE(reg::WriteValue(Hive::CurrentUser, kKey, u"UserName", Value::String(u"Ann")));
  ASSERT_TRUE(reg::WriteValue(Hive::CurrentUser, u"SOFTWARE\\vandrelite\\FENWRIGHT\\addin\\", u"USERNAME",
                              Value::String(u"Bob")));
  // A doubled backslash here and a trailing one in the write above must lead to the same key as
  // kKey.
  auto read = reg::ReadValue(Hive::CurrentUser, u"software\\\\vandrelite\\fenwright\\AddIn", u"username");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->text, u"Bob");
  // The second write changed the value but neither added a name nor altered the first spelling.
  EXPECT_EQ(reg::ValueNames(Hive::CurrentUser, kKey), std::vector<std::u16string>{u"UserName"});
  // A value of another type replaces the old one.
  ASSERT_TRUE(reg::WriteValue(Hive::CurrentUser, kKey, u"UserName", Value::Dword(3)));
  EXPECT_EQ(reg::ReadValue(Hive::CurrentUser, kKey, u"UserName")->type, reg::ValueType::Dword);
}

// Latin-1 letters fold too, the multiplication and division signs do not;
// other letters compare exactly.
TEST_F(RegistryTest, NamesFoldTheCaseOfLatin1Letters) {
  ASSERT_TRUE(reg::WriteValue(Hive::CurrentUser, u"Caf\u00C9\\\u00DEorn", u"\u00C0 x", Value::Dword(1)));
  ASSERT_TRUE(reg::WriteValue(Hive::CurrentUser, u"Caf\u00C9", u"\u00D7", Value::Dword(2)));
  ASSERT_TRUE(reg::WriteValue(Hive::CurrentUser, u"Caf\u00C9", u"\u0100", Value::Dword(3)));
  EXPECT_TRUE(reg::ReadValue(Hive::CurrentUser, u"caf\u00E9\\\u00FEORN", u"\u00E0 X"));
  // U+00D7 and U+00F7 lie 0x20 apart just like a letter and its capital, so a fold that only added
  // 0x20 over the whole range would wrongly match them.
  EXPECT_FALSE(reg::ReadValue(Hive::CurrentUser, u"caf\u00E9", u"\u00F7"));
  // U+0100 and U+0101 are a case pair, but outside Latin-1, so they stay different names.
  EXPECT_FALSE(reg::ReadValue(Hive::CurrentUser, u"caf\u00E9", u"\u0101"));
  EXPECT_TRUE(reg::ReadValue(Hive::CurrentUser, u"CAF\u00E9", u"\u00D7"));
}

TEST_F(RegistryTest, KeyTree) {
  EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, u"A\\B"));
  ASSERT_TRUE(reg::CreateKey(Hive::CurrentUser, u"A\\B\\C"));
  EXPECT_TRUE(reg::KeyExists(Hive::CurrentUser, u"A"));
  EXPECT_TRUE(reg::KeyExists(Hive::CurrentUser, u"a\\b"));
  ASSERT_TRUE(reg::WriteValue(Hive::CurrentUser, u"A\\D", u"v", Value::Dword(1)));
  ASSERT_TRUE(reg::WriteValue(Hive::CurrentUser, u"AB", u"v", Value::Dword(1)));
  // Direct children only: C lies one level deeper, and AB merely starts with the same letter.
  EXPECT_EQ(reg::SubkeyNames(Hive::CurrentUser, u"A"), (std::vector<std::u16string>{u"B", u"D"}));
  ASSERT_TRUE(reg::DeleteKey(Hive::CurrentUser, u"A"));
  EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, u"A\\B\\C"));
  EXPECT_FALSE(reg::ReadValue(Hive::CurrentUser, u"A\\D", u"v"));
  EXPECT_TRUE(reg::ReadValue(Hive::CurrentUser, u"AB", u"v"));  // a sibling with a longer name stays
  EXPECT_TRUE(reg::DeleteValue(Hive::CurrentUser, u"AB", u"V"));
  // Nothing is left to remove, and that is reported as false.
  EXPECT_FALSE(reg::DeleteValue(Hive::CurrentUser, u"AB", u"V"));
  EXPECT_FALSE(reg::ReadValue(Hive::CurrentUser, u"AB", u"v"));
}

TEST_F(RegistryTest, DamagedFileReadsWhatItCan) {
  ASSERT_TRUE(platform::fs::MakeFolders(home_));
  // 99999999999 does not fit in 32 bits and "ABC" has an odd number of hex digits, so both values
  // are dropped. The broken key line must not let Lost fall into the key before it. The second
  // [Software\X] adds to the first, and the cut-off escape "%4" stays as plain text.
  const std::string text =
      "garbage line\n"
      "=sz:before any key\n"
      "[Software\\X]\r\n"
      "Good=sz:yes\r\n"
      "Bad=dword:99999999999\n"
      "Bad2=hex:ABC\n"
      "Bad3=weird:1\n"
      "NoColon=sz\n"
      "[unterminated\n"
      "Lost=sz:after a broken key line\n"
      "[Software\\X]\n"
      "Num=dword:12\n"
      "Cut=sz:%4";
  ASSERT_TRUE(platform::fs::WriteFileAtomic(reg::HiveFile(Hive::LocalMachine), text));
  EXPECT_EQ(reg::ReadValue(Hive::LocalMachine, u"Software\\X", u"Good")->text, u"yes");
  EXPECT_EQ(reg::ReadValue(Hive::LocalMachine, u"Software\\X", u"Num")->number, 12u);
  EXPECT_EQ(reg::ReadValue(Hive::LocalMachine, u"Software\\X", u"Cut")->text, u"%4");
  for (auto name : {u"Bad", u"Bad2", u"Bad3", u"NoColon", u"Lost"})
    EXPECT_FALSE(reg::ReadValue(Hive::LocalMachine, u"Software\\X", name));
  // Good, Num and Cut.
  EXPECT_EQ(reg::ValueNames(Hive::LocalMachine, u"Software\\X").size(), 3u);
}

// Children write in a loop; what was written must all be there at the end.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 3, kEach = 30;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < kEach; ++i) {
        std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
        // The write stands left of && so that it still runs after an earlier one has failed.
        ok = reg::WriteValue(Hive::CurrentUser, kKey, std::u16string(name.begin(), name.end()),
                             Value::Dword(static_cast<uint32_t>(i))) &&
             ok;
      }
      // _exit keeps the child from returning into the test, where TearDown would delete the folder
      // its siblings are writing to.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The names run from w0_0 to w2_29, all different, so one lost update gives fewer than 90.
  EXPECT_EQ(reg::ValueNames(Hive::CurrentUser, kKey).size(), static_cast<size_t>(kWriters * kEach));
}

// A value of one generation: "gen <n>:" and a long filler that depends on n,
// so that a value cut short or mixed from two writes is noticed.
std::u16string Generation(int n) {
  std::u16string text = u"gen " + std::u16string(1, static_cast<char16_t>(u'A' + n % 26)) + u":";
  text.append(40000, static_cast<char16_t>(u'a' + n % 26));
  return text;
}

TEST_F(RegistryTest, KilledWriterLeavesOldOrNewValue) {
  ASSERT_TRUE(reg::WriteValue(Hive::CurrentUser, kKey, u"Big", Value::String(Generation(0))));
  for (int round = 0; round < 5; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeFds[0]);
      for (int n = 1;; ++n) {
        // Many values make the file large, so that the kill lands in a write.
        reg::WriteValue(Hive::CurrentUser, kKey, u"Big", Value::String(Generation(n)));
        reg::WriteValue(Hive::CurrentUser, kKey, u"Filler" + std::u16string(1, char16_t(u'0' + n % 10)),
                        Value::String(Generation(n)));
        // Tells the parent that three rounds are written; the child then writes on until it is
        // killed.
        if (n == 3) (void)!write(pipeFds[1], "x", 1);
      }
    }
    // With the parent's write end closed, the read below returns 0 instead of hanging if the child
    // dies early.
    close(pipeFds[1]);
    char c;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    close(pipeFds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto value = reg::ReadValue(Hive::CurrentUser, kKey, u"Big");
    ASSERT_TRUE(value) << "round " << round;
    const std::u16string& text = value->text;
    // Must come before text[4], the letter that tells which generation this is.
    ASSERT_EQ(text.size(), Generation(0).size());
    int n = text[4] - u'A';
    EXPECT_EQ(text, Generation(n));
    // The store still takes writes: the killed writer's lock is gone.
    ASSERT_TRUE(
        reg::WriteValue(Hive::CurrentUser, kKey, u"After", Value::Dword(static_cast<uint32_t>(round))));
  }
}

TEST_F(RegistryTest, HomeFromEnvironment) {
  EXPECT_EQ(reg::SettingsHome(), home_);
  unsetenv("FENWRIGHT_HOME");
  std::string saved = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(reg::SettingsHome(), "/cfg/fenwright");
  if (saved.empty())
    unsetenv("XDG_CONFIG_HOME");
  else
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace

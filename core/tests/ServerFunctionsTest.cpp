// The shared functions of the server commands: addresses, the browser's
// guard, output capture, folder trees, the password cipher, and the Java
// runtime probe with scripts standing in for runtimes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "core/JavaProbe.h"
#include "core/ServerFunctions.h"
#include "core/tests/CommandFixture.h"
#include "platform/ui/UiDriver.h"
#include "platform/testing/TestSupport.h"

namespace {

using namespace coretest;
using platform::ui::UiStep;

class ServerFunctionsTest : public CommandTest {
protected:
  void TearDown() override {
    // The timeout is not part of the fixture and would otherwise still apply to the next test.
    core::SetCaptureTimeoutForTesting(0);
    CommandTest::TearDown();
  }
  // An executable shell script.
  void Script(const fs::path& file, const std::string& body) {
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement. The script must be closed before it
    // is run, since Linux refuses to execute a file that is open for writing.
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(file, fs::perms::owner_all);
  }
};

TEST_F(ServerFunctionsTest, ServerAddresses) {
  const std::pair<std::u16string, std::u16string> strip[] = {{u"FILE:///srv/x", u"/srv/x"},
                                                             {u"https://host", u"host"},
                                                             {u"Http://host:8080/p", u"host:8080/p"},
                                                             {u"host", u"host"},
                                                             {u"http:/host", u"http:/host"}};
  for (const auto& [in, out] : strip) EXPECT_EQ(core::StripUrlScheme(in), out);
  // A scheme is added only when there is none, and an existing one keeps its spelling. Zero and
  // negative ports are left out.
  EXPECT_EQ(core::MakeServerUrl(u"host", 8080), u"http://host:8080");
  EXPECT_EQ(core::MakeServerUrl(u"HTTPS://host", 0), u"HTTPS://host");
  EXPECT_EQ(core::MakeServerUrl(u"host", -1), u"http://host");
  EXPECT_TRUE(core::IsMajorVersionAtLeast(u"4.7.1.326", 4));
  EXPECT_FALSE(core::IsMajorVersionAtLeast(u"4.7.1.326", 5));
  EXPECT_TRUE(core::IsMajorVersionAtLeast(u"12", 12));
  EXPECT_TRUE(core::IsMajorVersionAtLeast(u"", 0));
}

// Only http and https addresses of plain address characters reach the
// browser, as one argument.
TEST_F(ServerFunctionsTest, TheBrowserGetsOnlyPlainWebAddresses) {
  const std::pair<std::u16string, bool> rows[] = {
      {u"http://host/c/1?a=b&c=%20#top", true},
      {u"HTTPS://host:8443/", true},
      {u"https://[::1]/x", true},
      {u"http://", false},
      {u"ftp://host/", false},
      {u"file:///etc/passwd", false},
      {u"javascript:alert(1)", false},
      {u"http://host/a b", false},
      {u"http://host/a\"b", false},
      {u"http://host/a\tb", false},
      {u"http://host/a\nb", false},
      {u"http://host/\u00e9", false},
      {u"http://host/a<b>", false},
      {u" http://host/", false},
  };
  for (const auto& [address, ok] : rows) {
    SCOPED_TRACE(platform::ui::ToUtf8(address));
    ClearLogs();
    EXPECT_EQ(core::IsBrowserAddress(address), ok);
    // Opening makes the check itself and does not rely on its callers to have made it.
    EXPECT_EQ(core::OpenUrlInBrowser(address), ok);
    EXPECT_EQ(Opened().size(), ok ? 1u : 0u);
    // A failed size check does not end the test, so the log is tested again before its first entry
    // is read.
    if (ok && !Opened().empty()) {
      // The address arrives unchanged, with characters such as & and # that a shell would act on.
      EXPECT_EQ(Opened()[0], platform::ui::ToUtf8(address));
    }
  }
}

TEST_F(ServerFunctionsTest, CaptureReadsEverythingTheChildWrites) {
  Script(data_ / "bin" / "talk",
         "i=0\nwhile [ $i -lt 40 ]; do printf 'line %02d of the output\\n' $i; "
         "i=$((i+1)); done\necho 'to stderr' >&2");
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "line %02d of the output\n", i);
    expected += line;
  }
  expected += "to stderr\n";
  // Both output streams land in one text. The error line comes last because the script writes it
  // last.
  EXPECT_EQ(core::RunAndCaptureOutput({(data_ / "bin" / "talk").string()}), expected);
  // A program that cannot be started gives an error text in place of output, which a caller can
  // tell from the empty text of a timeout.
  EXPECT_EQ(core::RunAndCaptureOutput({(data_ / "bin" / "missing").string()}), "E#2");

  // A child that never ends is killed; it counts as no answer.
  Script(data_ / "bin" / "hang", "echo started\nexec /bin/sleep 30");
  // Far shorter than the script's sleep. The script uses exec, so the sleep takes over the shell's
  // process and is itself the child that gets killed.
  core::SetCaptureTimeoutForTesting(300);
  // The word started was already written, but output from a killed child is dropped.
  EXPECT_EQ(core::RunAndCaptureOutput({(data_ / "bin" / "hang").string()}), "");
}

TEST_F(ServerFunctionsTest, RecreateFolderEmptiesWithoutFollowingLinks) {
  const fs::path folder = data_ / "temp";
  const fs::path outside = data_ / "keep";
  fs::create_directories(folder / "a" / "b");
  fs::create_directories(outside);
  std::ofstream(folder / "a" / "b" / "f.txt") << "x";
  std::ofstream(outside / "precious.txt") << "y";
  fs::create_directory_symlink(outside, folder / "link");
  // The link is removed as an entry of the folder, while the folder it points to keeps its file.
  EXPECT_EQ(core::RecreateFolder(Utf8ToWide(folder.string())), 0);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));
  // Only the last level is created; a missing parent is a failure.
  EXPECT_EQ(core::RecreateFolder(Utf8ToWide((data_ / "missing" / "deeper").string())), -1);
}

TEST_F(ServerFunctionsTest, PasswordCipher) {
  // Texts far longer than a fixed buffer would hold go both ways.
  const std::u16string texts[] = {u"s3cret", u"exactly8", std::u16string(700, u'p') + u"!"};
  for (const std::u16string& text : texts) {
    std::u16string sealed = core::EncryptPassword(text);
    ASSERT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos);
    EXPECT_EQ(core::DecryptPassword(sealed), text);
  }
  EXPECT_EQ(core::EncryptPassword(u""), u"");
  EXPECT_EQ(core::DecryptPassword(u"not hex"), u"");
  // The default key: 14 characters of the support text, unless the machine
  // sets its own.
  EXPECT_EQ(core::DefaultPasswordKey(), u"Fenwright Supp");
  const std::u16string sealed = core::EncryptPassword(u"s3cret");
  // Enciphering a password is the coder in mode 0 with the default key, and the same text and key
  // give the same result each time.
  EXPECT_EQ(sealed, core::CallBlowfishCoder(u"s3cret", 0, u"Fenwright Supp"));
  WriteRegistryValue(HKEY_LOCAL_MACHINE, u"Software\\Vandrelite\\Fenwright\\AddIn", u"DefaultPasswordKey",
                     u"another key", REG_SZ);
  EXPECT_EQ(core::DefaultPasswordKey(), u"another key");
  // The machine's key takes effect on the next call. A password stored under the former key cannot
  // be read with the new one.
  EXPECT_NE(core::EncryptPassword(u"s3cret"), sealed);
  // Without the utility library nothing is enciphered.
  fs::remove(install_ / "bin" / "QvTools.so");
  // The install path is pointed elsewhere too, and the caches are reset so that the new path is
  // read.
  WriteAddInSetting(u"InstallPath", Utf8ToWide((data_ / "elsewhere").string()));
  ResetSettingsCaches();
  EXPECT_EQ(core::EncryptPassword(u"s3cret"), u"");
}

TEST_F(ServerFunctionsTest, ServerErrorWithoutAHost) {
  driver_->Then(UiStep::Click(platform::ui::kIdCancel));
  // Without a host there is no address to name, so the notice uses a general text.
  core::ShowServerError(u"", u"http://help.example/");
  ASSERT_EQ(driver_->snapshots.size(), 1u);
  EXPECT_EQ(driver_->snapshots[0].texts.at(core::UpgradeDlg::kMessageId),
            u"Server and account information is not properly set. You may visit our site for more help.");
  // Cancel closes the notice without visiting the address it was given.
  EXPECT_TRUE(Opened().empty());
  // The notice's own address gets its scheme and no port.
  core::UpgradeDlg notice;
  notice.address = u"help.example/upgrade";
  driver_->Then(UiStep::Click(platform::ui::kIdOk));
  notice.DoModal();
  EXPECT_EQ(Opened(), std::vector<std::string>{"http://help.example/upgrade"});
}

// Scripts stand in for runtimes; the probe writes what answered.
TEST_F(ServerFunctionsTest, JavaProbe) {
  // The flag dedicated means the runtime in the install folder answered; any means that one
  // answered there or on the search path.
  struct Row {
    const char* name;
    const char* own;      // body of <install>/jre/bin/java, or null
    const char* onPath;   // body of java in an absolute PATH entry, or null
    const char* planted;  // body of ./java in the working folder, or null
    bool dedicated, any;
  };
  // Output on either stream is an answer, whatever it says. An exit code of 0 without output is
  // none, and neither is a runtime killed at the timeout. The first row's script on the path would
  // leave a marker file if it were run.
  const Row rows[] = {
      {"own runtime", "echo 'own 1.8' >&2", "touch \"$0.ran\"; echo path", nullptr, true, true},
      {"path only", nullptr, "echo 'openjdk version 17' >&2", nullptr, false, true},
      {"none", nullptr, nullptr, nullptr, false, false},
      {"silent", "exit 0", "exit 0", nullptr, false, false},
      {"hanging", "exec /bin/sleep 30", nullptr, nullptr, false, false},
      {"planted", nullptr, nullptr, "echo planted", false, false},
  };
  core::SetCaptureTimeoutForTesting(500);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path base = data_ / row.name;
    const fs::path install = base / "inst all";  // a blank in the path
    const fs::path path = base / "path";
    fs::create_directories(install);
    fs::create_directories(path);
    if (row.own) Script(install / "jre" / "bin" / "java", row.own);
    if (row.onPath) Script(path / "java", row.onPath);
    if (row.planted) Script(base / "java", row.planted);
    // The current folder, a relative folder, an empty entry, which also means the current folder,
    // and one absolute folder. Only the last may be searched, so the planted java must not be
    // found.
    setenv("PATH", (".:bin::" + path.string()).c_str(), 1);
    // Makes the planted script reachable through the relative entries; the old folder is restored
    // right after the probe.
    ASSERT_EQ(chdir(base.c_str()), 0);
    core::RunJavaProbe(Utf8ToWide(install.string()));
    ASSERT_EQ(chdir(cwd), 0);
    // The default passed is the opposite of what is expected, so a setting that was never written
    // fails the check.
    EXPECT_EQ(ReadAddInBool(u"DedicatedJava", !row.dedicated), row.dedicated);
    EXPECT_EQ(ReadAddInBool(u"Java", !row.any), row.any);
    EXPECT_FALSE(fs::exists(path / "java.ran")) << "the search path is tried only without an own runtime";
  }
}

TEST_F(ServerFunctionsTest, StartUpProbesARealRuntimeOnThePath) {
  FW_NEED_TOOL(fw_test::Installed("/usr/bin/java"), "needs a Java runtime in /usr/bin");
  setenv("PATH", "/usr/bin:/bin", 1);
  // Starting the add-in runs the probe by itself; the test does not call it.
  Start();
  EXPECT_TRUE(ReadAddInBool(u"Java", false));
  // The default is true, so this passes only if the probe stored a false.
  EXPECT_FALSE(ReadAddInBool(u"DedicatedJava", true));
}

}  // namespace

// Publish, Publish to Server and Login to Server: the arguments handed to
// the publishing and upload libraries, the work folder, the account and
// host checks against a loopback server, the retries and what the server's
// reply opens.
#include <gtest/gtest.h>

#include <atomic>

#include "core/Commands.h"
#include "core/Publish.h"
#include "core/ServerFunctions.h"
#include "core/tests/CommandFixture.h"
#include "platform/http/tests/LoopbackServer.h"
#include "platform/ui/UiDriver.h"
#include "shared/FileUtil.h"
#include "platform/testing/TestSupport.h"

namespace {

using namespace coretest;
using platform::ui::UiStep;

class PublishTest : public CommandTest {
protected:
  // The order matters: the libraries are installed before the password is enciphered, because
  // EncryptPassword returns an empty text without the utility library, and the server runs before
  // Account asks for its port.
  void SetUp() override {
    CommandTest::SetUp();
    InstallAll();
    server_->Get("/zeph/control/main", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.set_content("ok", "text/plain");
    });
    ASSERT_GT(server_.Start(), 0);
    password_ = core::EncryptPassword(u"s3cret");
    ASSERT_FALSE(password_.empty());
    setenv("FW_FAKE_COURSE_TITLE", "Course", 1);
    // The variable names the file, not its contents, so Replies can rewrite the file between runs
    // without touching the environment again.
    setenv("FW_FAKE_UPLOAD_SCRIPT", (data_ / "upload.txt").c_str(), 1);
  }
  void TearDown() override {
    // The request handler counts through this fixture, so the server stops before the rest is
    // taken down.
    server_.Stop();
    CommandTest::TearDown();
  }
  // Writes the configuration with an already enciphered password, or an empty one for none. A
  // negative port means the loopback server's own port; 0 is written as it is. The values go into
  // the markup unescaped, so they must not contain characters such as < or &.
  void Account(const std::string& user, const std::u16string& password,
               const std::string& server = "127.0.0.1", int port = -1) {
    WriteConfig("\t<serverIP>" + server + "</serverIP>\n\t<serverPort>" +
                std::to_string(port < 0 ? server_.Port() : port) + "</serverPort>\n\t<username>" + user +
                "</username>\n\t<password>" + platform::ui::ToUtf8(password) +
                "</password>\n\t<soundQuality>3</soundQuality>\n\t<lendingSite>http://help.example/site</"
                "lendingSite>\n");
  }
  // One line answers one upload attempt, in order. The unnamed stream is closed at the end of the
  // statement, so the file is complete before a command reads it, and earlier replies are
  // replaced.
  void Replies(const std::string& lines) { std::ofstream(data_ / "upload.txt") << lines; }
  // Returns the split log lines in call order. The function name stays at index 0, so the first
  // argument is at index 1.
  std::vector<std::vector<std::string>> CallsOf(const std::string& name) const {
    std::vector<std::vector<std::string>> found;
    for (const std::string& line : Calls())
      if (Split(line)[0] == name) found.push_back(Split(line));
    return found;
  }
  // Clears what earlier commands left, so the expectations after it concern this command alone.
  // Dialog answers queued beforehand are kept, because the command is about to use them. The
  // numbers used here are 0 for Publish, 1 for Publish to Server and 26 for Login to Server.
  void Run(int number) {
    driver_->snapshots.clear();
    ClearLogs();
    hits_ = 0;
    core::RunCommand(number);
  }
  std::string WorkFolder(const std::string& name = "Talk") const {
    return platform::ui::ToUtf8(GetTempFolder()) + "Vandrelite_Fenwright/" + name;
  }
  std::string ServerUrl() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }

  http_test::LoopbackServer server_;
  // Atomic because the handler runs on a server thread while the test reads and resets the count
  // on its own.
  std::atomic<int> hits_{0};
  std::u16string password_;
};

TEST_F(PublishTest, PublishHandsTheSavedPresentationToThePublishingLibrary) {
  Account("alice", password_);
  Start();
  auto p = OpenSample();
  std::string author, comments;
  for (const auto& prop : p->BuiltInProperties()) {
    if (prop.name == u"Author") author = platform::ui::ToUtf8(prop.value.ToText().value_or(u""));
    if (prop.name == u"Comments") comments = platform::ui::ToUtf8(prop.value.ToText().value_or(u""));
  }
  Run(0);
  auto calls = CallsOf("StartPublish");
  ASSERT_EQ(calls.size(), 1u);
  const std::vector<std::string> expected = {"StartPublish",
                                             "0",
                                             "3",
                                             WorkFolder() + "/Talk.ppt",
                                             platform::ui::ToUtf8(p->FullName()),
                                             author,
                                             comments,
                                             "Vandrelite Fenwright",
                                             "",
                                             "",
                                             "1",
                                             "0",
                                             "1",
                                             "0",
                                             "1",
                                             "work folder present"};
  EXPECT_EQ(calls[0], expected);
  EXPECT_FALSE(fs::exists(WorkFolder()));
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(CallsOf("startUpload").empty());

  // A base name that is no bare folder name works in "presentation".
  app_->Close(p.get());
  OpenSample(false, ".talk.ppt");
  Run(0);
  calls = CallsOf("StartPublish");
  ASSERT_EQ(calls.size(), 1u);
  // Only the folder name falls back; the copy keeps the presentation's own file name.
  EXPECT_EQ(calls[0][3], WorkFolder("presentation") + "/.talk.ppt");
  EXPECT_FALSE(fs::exists(WorkFolder("presentation")));
}

TEST_F(PublishTest, ServerPublishRetriesAFailedTransferAndOpensThePublishedCourse) {
  // Another implementation of the cipher checks the credential at the end.
  FW_NEED_TOOL(fw_test::Installed("/usr/bin/python3"), "needs /usr/bin/python3");
  Account("alice", password_);
  Start();
  auto p = OpenSample();
  // Three failures and then a success use the fourth attempt, which is the last one: four replies
  // of 14 end in an error instead.
  Replies("14\n14\n14\n0 /courses/7/start.html\n");
  Run(1);
  // The host is checked once for the whole command, not again before each retry.
  EXPECT_EQ(hits_, 1);
  ASSERT_EQ(CallsOf("compressFolder").size(), 1u);
  EXPECT_EQ(CallsOf("compressFolder")[0][1], "0");
  auto publish = CallsOf("StartPublish");
  ASSERT_EQ(publish.size(), 1u);
  // Unlike a plain publish, the output goes to a subfolder of the work folder, from which the
  // archive is made.
  EXPECT_EQ(publish[0][8], WorkFolder() + "/upload");
  auto uploads = CallsOf("startUpload");
  ASSERT_EQ(uploads.size(), 4u);
  std::vector<std::string> retries;
  for (const auto& u : uploads) retries.push_back(u[14]);
  // Index 14 tells the upload library whether this is a repeat: 0 for the first attempt, 1 for
  // each one after it.
  EXPECT_EQ(retries, (std::vector<std::string>{"0", "1", "1", "1"}));
  const auto& first = uploads[0];
  EXPECT_EQ(first[1], "");
  EXPECT_EQ(first[2], "127.0.0.1");
  EXPECT_EQ(first[3], "/lms/publish/");
  // The nine characters of the fixed start plus eight digits make 17. The digits vary, so only
  // their number and kind are checked.
  ASSERT_EQ(first[4].size(), 17u);
  EXPECT_EQ(first[4].substr(0, 9), "2000.2.1.");
  EXPECT_EQ(first[4].find_first_not_of("0123456789", 9), std::string::npos);
  EXPECT_EQ(first[5], "alice");
  EXPECT_EQ(first[7], "Course");
  EXPECT_EQ(first[8], "");
  // The course title names both the folder and the archive inside it, which is why a title has to
  // be usable as a bare file name.
  EXPECT_EQ(first[9], WorkFolder() + "/upload/Course/Course.zip");
  EXPECT_EQ(first[10], "Talk.ppt");
  EXPECT_EQ((std::vector<std::string>(first.begin() + 11, first.begin() + 14)),
            (std::vector<std::string>{"3", "5", "1"}));
  EXPECT_EQ(first[15], std::to_string(server_.Port()));
  EXPECT_EQ(first[17], "archive present");
  // The path in the reply is appended to the server's address, port included.
  EXPECT_EQ(Opened(), std::vector<std::string>{ServerUrl() + "/courses/7/start.html"});
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(fs::exists(WorkFolder()));

  // The credential is the user name enciphered under the password
  // (Blowfish ECB, blank-padded, upper-case hex), as another
  // implementation of the cipher makes it.
  platform::process::RunResult py = platform::process::Run(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom Cryptodome.Cipher import Blowfish\nu=sys.argv[1].encode()\nu+=b' '*(-len(u)%8)\n"
       "print(Blowfish.new(sys.argv[2].encode(),Blowfish.MODE_ECB).encrypt(u).hex().upper())",
       "alice", "s3cret"},
      {}, 30000);
  FW_NEED_TOOL(py.Succeeded(), "needs python3 with Cryptodome: " << py.output);
  // The five letters of alice get three blanks to fill one 8-byte block, giving 16 hex digits;
  // print adds the line break. The key here is the plain s3cret while the configuration holds its
  // enciphered form, so a match also shows that the command deciphered the stored password first.
  EXPECT_EQ(first[6] + "\n", py.output);
}

// What the reply of the server leads to.
TEST_F(PublishTest, TheServersReplyDecidesWhatOpens) {
  Account("alice", password_);
  Start();
  OpenSample();
  const std::u16string unable = u"Unable to connect to host '127.0.0.1'.";
  // One row is one run of the command: the upload replies, the clicks that answer its dialogs, and
  // what must follow from them.
  struct Row {
    const char* replies;
    std::vector<UiStep> answers;
    size_t attempts;
    std::vector<std::string> opened;
    std::vector<std::u16string> messages;
    unsigned notice;  // caption string of the notice shown, 0 for none
  };
  const std::string published = ServerUrl() + "/c/1?versionWarning=1";
  // A reply of 0 with a path publishes, and a versionWarning=1 in that path brings up a notice
  // first: OK opens the server's address and then the course, Cancel the course alone. The replies
  // 0 404 and 14 are retried up to four attempts, so 0 404 followed by 0 /c/2 opens /c/2 on the
  // second. Replies starting with 10 or 11 end after one attempt. A path with a quote or a blank
  // counts as uploaded, but its address is not opened and nothing is said.
  const Row rows[] = {
      {"0 /c/1?versionWarning=1\n",
       {UiStep::Click(platform::ui::kIdOk)},
       1,
       {ServerUrl(), published},
       {},
       core::kStringNewerCaption},
      {"0 /c/1?versionWarning=1\n",
       {UiStep::Click(platform::ui::kIdCancel)},
       1,
       {published},
       {},
       core::kStringNewerCaption},
      {"11 600\n", {UiStep::Click(platform::ui::kIdCancel)}, 1, {}, {}, core::kStringOutdatedCaption},
      {"11 600\n", {UiStep::Click(platform::ui::kIdOk)}, 1, {ServerUrl()}, {}, core::kStringOutdatedCaption},
      {"0 404\n0 404\n0 404\n0 404\n", {}, 4, {}, {unable}, 0},
      {"14\n14\n14\n14\n", {}, 4, {}, {unable}, 0},
      {"0 404\n0 /c/2\n", {}, 2, {ServerUrl() + "/c/2"}, {}, 0},
      {"11 605\n", {}, 1, {}, {}, 0},
      {"10\n", {}, 1, {}, {}, 0},
      {"0 /c/x\"y\n", {}, 1, {}, {}, 0},
      {"0 /c/a b\n", {}, 1, {}, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.replies);
    Replies(row.replies);
    // The dialogs are modal, so their answers must be queued before the command starts.
    for (const UiStep& s : row.answers) driver_->Then(s);
    Run(1);
    EXPECT_EQ(CallsOf("startUpload").size(), row.attempts);
    EXPECT_EQ(Opened(), row.opened);
    EXPECT_EQ(Messages(), row.messages);
    // Snapshots are filtered by dialog name, and the list must be empty for rows without a notice,
    // so an unexpected notice fails as well as a missing one.
    std::vector<std::u16string> notices;
    for (const auto& shot : driver_->snapshots)
      if (shot.name == u"Upgrade") notices.push_back(shot.caption);
    EXPECT_EQ(notices,
              row.notice ? std::vector<std::u16string>{String(row.notice)} : std::vector<std::u16string>{});
    EXPECT_FALSE(fs::exists(WorkFolder()));
  }
  // A click left over would mean that an expected dialog never appeared.
  EXPECT_EQ(driver_->Remaining(), 0u);
}

TEST_F(PublishTest, AnIncompleteAccountAsksBeforeAnyNetworkUse) {
  Start();
  OpenSample();
  // The three ways to be incomplete: a user name starting with an at sign, no user name, and no
  // password.
  const std::pair<std::string, std::u16string> accounts[] = {
      {"@alice", password_}, {"", password_}, {"alice", u""}};
  for (const auto& [user, password] : accounts) {
    SCOPED_TRACE(user);
    Account(user, password);
    core::TheConfiguration().Reload();
    // No, then Yes with the options left as they were.
    driver_->Then(UiStep::Click(platform::ui::kIdNo));
    Run(1);
    // Yes opens the options, and Escape leaves them unchanged, so the account is still incomplete.
    // The command then ends without asking a second time, hence the single message.
    driver_->Then(UiStep::Click(platform::ui::kIdYes));
    driver_->Then(UiStep::Escape().For(u"Options"));
    Run(1);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{String(core::kStringAccount)});
    EXPECT_EQ(hits_, 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(fs::exists(WorkFolder()));
  }
  // The server's address with the at sign counts as missing too.
  Account("alice", password_, "@127.0.0.1");
  core::TheConfiguration().Reload();
  driver_->Then(UiStep::Click(platform::ui::kIdNo));
  // Login to Server makes the same account check before it contacts the host.
  Run(26);
  EXPECT_EQ(Messages(), std::vector<std::u16string>{String(core::kStringAccount)});
  EXPECT_TRUE(Calls().empty());
  ExpectScriptUsedUp();
}

TEST_F(PublishTest, AServerThatDoesNotAnswerIsReportedWithTheVisitButton) {
  const int closed = http_test::ClosedLoopbackPort();
  Account("alice", password_, "127.0.0.1", closed);
  Start();
  OpenSample();
  // The notice's OK button is relabelled Visit and opens the lending site from the configuration,
  // not the publishing server.
  driver_->Then(UiStep::Click(platform::ui::kIdOk).For(u"Upgrade"));
  Run(1);
  ExpectScriptUsedUp();
  ASSERT_EQ(driver_->snapshots.size(), 1u);
  EXPECT_EQ(driver_->snapshots[0].caption, u"Vandrelite Fenwright");
  EXPECT_EQ(driver_->snapshots[0].texts.at(core::UpgradeDlg::kMessageId),
            u"Unable to find Server on host \n127.0.0.1:" + Utf8ToWide(std::to_string(closed)) +
                u"\nYou may visit our site for more help.");
  EXPECT_EQ(driver_->snapshots[0].texts.at(platform::ui::kIdOk), u"Visit");
  EXPECT_EQ(Opened(), std::vector<std::string>{"http://help.example/site"});
  // The host check comes before publishing, so a dead server costs the author no publishing run
  // and leaves no work folder.
  EXPECT_TRUE(CallsOf("StartPublish").empty());
  EXPECT_FALSE(fs::exists(WorkFolder()));
}

TEST_F(PublishTest, NothingIsSentWithoutAUsableArchive) {
  Account("alice", password_);
  Start();
  OpenSample();
  // This reply would let an upload succeed, so an empty upload log can only come from the checks
  // before it.
  Replies("0 /c/1\n");
  struct Row {
    const char* title;
    const char* noArchive;
    const char* result;
  };
  // In turn: a title that would lead out of its folder, a publish that leaves no archive, and a
  // Publish dialog that was cancelled.
  const Row rows[] = {{"../Course", nullptr, nullptr}, {"Course", "1", nullptr}, {"Course", nullptr, "2"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    setenv("FW_FAKE_COURSE_TITLE", row.title, 1);
    // A null removes the variable, so a setting from the row before cannot carry over.
    row.noArchive ? (void)setenv("FW_FAKE_NO_ARCHIVE", row.noArchive, 1)
                  : (void)unsetenv("FW_FAKE_NO_ARCHIVE");
    row.result ? (void)setenv("FW_FAKE_PUBLISH_RESULT", row.result, 1)
               : (void)unsetenv("FW_FAKE_PUBLISH_RESULT");
    Run(1);
    EXPECT_EQ(CallsOf("StartPublish").size(), 1u);
    EXPECT_TRUE(CallsOf("startUpload").empty());
    // A cancelled Publish dialog ends silently; a title or archive that
    // cannot be used says so.
    EXPECT_EQ(Messages().size(), row.result ? 0u : 1u);
    EXPECT_TRUE(Opened().empty());
    EXPECT_FALSE(fs::exists(WorkFolder()));
  }
  EXPECT_FALSE(fs::exists(data_ / "Course"));
}

// A publishing library without StartPublish: nothing published, nothing
// sent, nothing said.
TEST_F(PublishTest, NoStartPublishNoUpload) {
  Account("alice", password_);
  Start();
  OpenSample();
  Replies("0 /c/1\n");
  // The old entry has to go first, because creating a link fails when the name exists. The library
  // put in its place can be loaded but lacks the function.
  fs::remove(install_ / "bin" / "QvOutput.so");
  fs::create_symlink(fs::path(FW_FAKE_BIN) / "QvMedia.so", install_ / "bin" / "QvOutput.so");
  Run(1);
  // The whole log is compared, so neither compressing nor uploading may follow the host check.
  EXPECT_EQ(Calls(), std::vector<std::string>{"TouchHost|127.0.0.1|" + std::to_string(server_.Port()) +
                                              "|/zeph/control/main"});
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(fs::exists(WorkFolder()));
}

TEST_F(PublishTest, AnHttpsServerKeepsItsScheme) {
  Account("alice", password_, "https://127.0.0.1", 0);
  setenv("FW_FAKE_TOUCH_ANSWER", "0", 1);
  Start();
  OpenSample();
  Replies("0 /c/9\n");
  Run(1);
  auto uploads = CallsOf("startUpload");
  ASSERT_EQ(uploads.size(), 1u);
  // The upload library gets the host with its scheme. With port 0 the published address below
  // carries no port.
  EXPECT_EQ(uploads[0][2], "https://127.0.0.1");
  EXPECT_EQ(Opened(), std::vector<std::string>{"https://127.0.0.1/c/9"});
}

TEST_F(PublishTest, LoginOpensTheServersLoginPage) {
  Account("alice", password_, "https://127.0.0.1", 0);
  setenv("FW_FAKE_TOUCH_ANSWER", "0", 1);
  // Left over from an earlier session; logging in must empty the temp folder but keep the folder
  // itself.
  fs::create_directories(install_ / "Fenwright" / "temp" / "old");
  Start();
  Run(26);
  // Port 0 from the configuration becomes 80 here, in the host check as well as in the login
  // address.
  EXPECT_EQ(Calls(), std::vector<std::string>{"TouchHost|https://127.0.0.1|80|/zeph/control/main"});
  EXPECT_EQ(Opened(), std::vector<std::string>{"https://127.0.0.1:80/lms/login/"});
  EXPECT_TRUE(fs::is_directory(install_ / "Fenwright" / "temp"));
  EXPECT_FALSE(fs::exists(install_ / "Fenwright" / "temp" / "old"));

  // Without a password the page is for server accounts only.
  Account("alice", u"", "127.0.0.1");
  core::TheConfiguration().Reload();
  Run(26);
  // Publish to Server treats a missing password as an incomplete account; the login command has
  // its own message for it.
  EXPECT_EQ(Messages(), std::vector<std::u16string>{String(core::kStringServerOnly)});
  EXPECT_TRUE(Opened().empty());

  // The host not answering offers the lending site, opened only as an
  // address.
  setenv("FW_FAKE_TOUCH_ANSWER", "1", 1);
  Account("alice", password_, "127.0.0.1");
  core::TheConfiguration().Reload();
  driver_->Then(UiStep::Click(platform::ui::kIdOk));
  Run(26);
  EXPECT_EQ(Messages(),
            std::vector<std::u16string>{u"Unable to find Server on host '127.0.0.1'. Click OK to visit "
                                        u"our site for more help."});
  EXPECT_EQ(Opened(), std::vector<std::string>{"http://help.example/site"});
  EXPECT_EQ(driver_->Remaining(), 0u);
}

// A host check the author cancelled in its window ends either command
// without a word of a host that did not answer.
TEST_F(PublishTest, ACancelledHostCheckEndsTheCommandSilently) {
  Account("alice", password_, "127.0.0.1");
  setenv("FW_FAKE_TOUCH_ANSWER", "2", 1);
  Start();
  OpenSample();
  // Both commands share the host check, so both must tell a cancelled check from a failed one,
  // which would show a message or a notice.
  for (int command : {1, 26}) {
    SCOPED_TRACE(command);
    Run(command);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(driver_->snapshots.empty());
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(CallsOf("StartPublish").empty());
    EXPECT_FALSE(fs::exists(WorkFolder()));
  }
}

}  // namespace

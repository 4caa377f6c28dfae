#include <gtest/gtest.h>
#include <thread>

#include "platform/http/tests/TestCertificates.h"
#include "upload/CStatViewDlg.h"
#include "upload/UploadBodies.h"
#include "upload/UploadSession.h"
#include "upload/tests/UploadTestSupport.h"

namespace {

using namespace upload_test;
using platform::ui::kIdCancel;

class UploadTest : public UploadFixture {
protected:
  // A session as the core fills it, aimed at the server's port.
  void Fill(UploadSession& s, int port, const fs::path& file) {
    // Overwrites the fields it names, so a test that needs another server, proxy or caption has to
    // set it after this call.
    s.proxy = "";
    s.server = "127.0.0.1";
    s.port = static_cast<uint16_t>(port);
    s.path = "/lms/publish/";
    s.version = "2000.2.1.20070411";
    s.userName = "ann";
    s.password = "0A1B2C3D4E5F";
    s.caption = "Safety course";
    s.description = "";
    s.localFile = file.string();
    s.localPath = file.string();
    s.soundQuality = 3;
  }
  // The bytes are random and no real archive; the upload just carries them. The path is the same
  // for each call, so a second call in one test replaces the first file.
  fs::path Zip(size_t bytes, unsigned seed = 1) {
    const fs::path file = scratch_ / "upload" / "course.zip";
    WriteFile(file, RandomBytes(bytes, seed));
    return file;
  }
  int Run(RecordingStatView& dialog) {
    const int status = RunUploadDialog(dialog);
    // The streamed front() is evaluated only when the expectation fails, which means there is an
    // error to show; on an empty list it is not reached.
    EXPECT_TRUE(Driver().errors.empty()) << Driver().errors.front();
    return status;
  }
};

TEST_F(UploadTest, AFileGoesInThreePartsThatTheServerJoinsBackIntoTheFile) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  ConversionServer server(scratch_ / "server", {});
  ASSERT_GT(server.Port(), 0) << server.Error();
  // 600,000 bytes make 810,526 Base64 characters: parts "1", "2" and "LAST".
  const fs::path file = Zip(600000);
  RecordingStatView dialog;
  Fill(dialog.Session(), server.Port(), file);
  ASSERT_EQ(Run(dialog), kUploadOk);

  // One start request and three parts.
  ASSERT_EQ(server.RequestCount(), 4);
  const std::string id = *Field(server.Body(1), "randomID");
  EXPECT_EQ(id.size(), 20u);
  EXPECT_EQ(dialog.Session().reply, "/lms/view/" + id + "/");
  for (int n = 1; n <= 4; ++n) {
    const std::string head = server.Head(n);
    // rfind with position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(head.rfind("POST /lms/publish/ HTTP/1.0\r\n", 0), 0u) << head;
    EXPECT_NE(
        head.find("Content-type: multipart/form-data; boundary=---------------------------0123456789012\r\n"),
        std::string::npos)
        << head;
    EXPECT_NE(head.find("User-Agent: Vandrelite Fenwright Plugin\r\n"), std::string::npos);
    // The id is what ties the parts to their start request, so it must be the same in all four.
    EXPECT_EQ(*Field(server.Body(n), "randomID"), id);
  }
  EXPECT_EQ(*Field(server.Body(1), "fileSize"), "600000");
  EXPECT_EQ(*Field(server.Body(2), "partID"), "1");
  EXPECT_EQ(*Field(server.Body(3), "partID"), "2");
  EXPECT_EQ(*Field(server.Body(4), "partID"), "LAST");
  EXPECT_EQ(Field(server.Body(2), "filename")->size(), kUploadPartChars);
  // 600000 bytes are 10526 lines of 57 and 18 bytes more: 10526 * 77 + 24 = 810526 characters. Two
  // full parts take 806400 of them and leave 4126 for the last one.
  EXPECT_EQ(Field(server.Body(4), "filename")->size(), 810526 - 2 * kUploadPartChars);
  EXPECT_EQ(*Field(server.Body(4), "caption"), "Safety course");
  EXPECT_EQ(*Field(server.Body(4), "soundQuality"), "3");

  WriteFile(scratch_ / "joined.b64", server.JoinedUpload());
  const auto decoded =
      platform::process::Run({"base64", "-d", (scratch_ / "joined.b64").string()}, {}, 30000);
  ASSERT_TRUE(decoded.Succeeded());
  EXPECT_TRUE(decoded.output == ReadFile(file));

  // The megabytes follow the Base64 characters, not the file's bytes: 403200 after the first part
  // shows as 0.4 and 806400 after the second as 0.8. The line about finishing comes before the
  // second part's count is shown.
  EXPECT_EQ(
      dialog.Captions(),
      (std::vector<std::u16string>{
          u"Initializing...", u"Connecting...", u"Preparing file for upload (this may take a while) ...",
          u"Uploading - 0 MBytes sent", u"Uploading - 0 MBytes sent", u"Uploading - 0.4 MBytes sent",
          u"Finishing upload, please wait...", u"Uploading - 0.8 MBytes sent", u"Upload completed"}));
  EXPECT_EQ(dialog.shots.front().button, u"Abort");
  EXPECT_FALSE(dialog.shots.front().enabled);
  // Abort cannot be pressed in the first caption; by the first "Uploading" caption it can.
  EXPECT_TRUE(dialog.shots[3].enabled);
  EXPECT_EQ(dialog.shots[5].progress, 0);  // after the first part: 0 %
  EXPECT_EQ(dialog.shots.back().button, u"Continue");
  EXPECT_TRUE(dialog.shots.back().enabled);
  EXPECT_EQ(dialog.shots.back().progress, 100);
  EXPECT_TRUE(Driver().boxes.empty());
  // One wait of 1000 belongs to each start attempt, and here the first attempt is answered. Parts
  // that are accepted at once add no wait.
  EXPECT_EQ(Waits(), std::vector<int>{1000});
}

TEST_F(UploadTest, TheServersCodesGiveStatus11AndTheirMessages) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  // A start request is refused by the HTTP status itself, as in "1=601". The last part is refused
  // by the text of a 200 answer, as in "2=200:603", so a 200 alone does not mean success.
  struct Case {
    std::string answer;  // request number = answer
    std::u16string box;  // empty: none
    bool icon;
  } cases[] = {
      {"1=601", u"Invalid username and/or password.", true},
      {"1=500", u"Internal server error. Please contact server administrator.", true},
      {"1=604", u"You have exceeded maximum number of simultaneous conversions.", false},
      {"1=404", u"", false},
      {"1=600", u"", false},
      {"2=200:603", u"Maximum file size exceeded.", true},
      {"2=200:605", u"Server busy. Please try again later.", true},
      {"2=200:", u"Unknown error occurred.", true},
      {"2=200:lms error", u"Unknown error occurred. Error code lms error.", true},
  };
  const fs::path file = Zip(1000);
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case has a server and a folder of its own, so request numbers begin at 1 again.
    ConversionServer server(scratch_ / ("server" + std::to_string(++run)), {c.answer});
    ASSERT_GT(server.Port(), 0) << server.Error();
    // The driver belongs to the fixture and keeps its boxes from case to case; without this the
    // count of one below would fail.
    Driver().boxes.clear();
    RecordingStatView dialog;
    Fill(dialog.Session(), server.Port(), file);
    EXPECT_EQ(Run(dialog), kUploadRefused);
    // The digit before '=' is the number of the request that gets the answer, so it is also the
    // expected count. This works for request numbers of one digit.
    EXPECT_EQ(server.RequestCount(), c.answer[0] - '0');  // nothing is sent after the answer
    if (c.box.empty()) {
      EXPECT_TRUE(Driver().boxes.empty());
    } else {
      ASSERT_EQ(Driver().boxes.size(), 1u);
      EXPECT_EQ(Driver().boxes[0].text, c.box);
      EXPECT_EQ(Driver().boxes[0].caption, u"Vandrelite Fenwright");
      EXPECT_EQ(Driver().boxes[0].windowIcon, 8008);
      // Compares whether there is an icon, not which one: the box for 604 has none, the others do.
      EXPECT_EQ(Driver().boxes[0].icon != 0, c.icon);
    }
    EXPECT_EQ(dialog.shots.back().caption, u"Transfer failed!");
    EXPECT_EQ(dialog.shots.back().button, u"Close");
  }
}

TEST_F(UploadTest, AStartAttemptWithoutAnswerIsRepeatedWithALongerId) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  // Request 1 gets no answer at all, which is not the same as a refusal: a refused start ends the
  // upload, an unanswered one is tried again.
  ConversionServer server(scratch_ / "server", {"1=empty"});
  ASSERT_GT(server.Port(), 0) << server.Error();
  RecordingStatView dialog;
  Fill(dialog.Session(), server.Port(), Zip(1000));
  ASSERT_EQ(Run(dialog), kUploadOk);
  // The unanswered start, the repeated start and the last part.
  ASSERT_EQ(server.RequestCount(), 3);
  const std::string first = *Field(server.Body(1), "randomID");
  const std::string second = *Field(server.Body(2), "randomID");
  EXPECT_EQ(first.size(), 20u);
  EXPECT_EQ(second.size(), 40u);
  EXPECT_EQ(second.substr(0, 20), first);
  // The part has to carry the id of the start request that was answered, not the shorter first
  // one.
  EXPECT_EQ(*Field(server.Body(3), "randomID"), second);
  EXPECT_EQ(Waits(), (std::vector<int>{1000, 1000}));
}

TEST_F(UploadTest, ThreeStartAttemptsWithoutAnswerGive255) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  ConversionServer server(scratch_ / "server", {"1=empty", "2=empty", "3=empty"});
  ASSERT_GT(server.Port(), 0) << server.Error();
  RecordingStatView dialog;
  Fill(dialog.Session(), server.Port(), Zip(1000));
  EXPECT_EQ(Run(dialog), kUploadNoAnswer);
  EXPECT_EQ(server.RequestCount(), 3);
  // The id grows by 20 digits before each repeat: 20, 40, then 60 on the third and last attempt.
  EXPECT_EQ(Field(server.Body(3), "randomID")->size(), 60u);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"The server did not answer the upload request."});
  EXPECT_EQ(dialog.shots.back().caption, u"Transfer failed!");
  EXPECT_EQ(Waits(), (std::vector<int>{1000, 1000, 1000}));
}

TEST_F(UploadTest, ARefusedPartIsSentAgainThreeTimesThenStatus13) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  // Request 1 is the start and is accepted. Request 2 is the part's first sending, and 3 to 5 are
  // its three repeats.
  ConversionServer server(scratch_ / "server", {"2=503", "3=503", "4=503", "5=503"});
  ASSERT_GT(server.Port(), 0) << server.Error();
  RecordingStatView dialog;
  Fill(dialog.Session(), server.Port(), Zip(1000));
  EXPECT_EQ(Run(dialog), kUploadPartRefused);
  ASSERT_EQ(server.RequestCount(), 5);
  // A repeated part keeps its id and number, unlike a repeated start request, so the whole body
  // must be equal.
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(server.Body(n), server.Body(2));  // the same part each time
  EXPECT_EQ(BoxTexts(),
            std::vector<std::u16string>{u"No response from server. Please check your Internet connection."});
  const auto captions = dialog.Captions();
  for (const char16_t* retry :
       {u"Connection problems - retrying (attempt #1)", u"Connection problems - retrying (attempt #2)",
        u"Connection problems - retrying (attempt #3)"})
    EXPECT_NE(std::find(captions.begin(), captions.end(), retry), captions.end())
        << platform::ui::ToUtf8(retry);
  // The 1000 is for the start attempt; each repeat of the part then waits 2000 first.
  EXPECT_EQ(Waits(), (std::vector<int>{1000, 2000, 2000, 2000}));
}

TEST_F(UploadTest, APartAcceptedAfterARetryGoesOn) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  // Just the first sending is refused, so the repeat in request 3 is accepted and completes the
  // upload without a message.
  ConversionServer server(scratch_ / "server", {"2=503"});
  ASSERT_GT(server.Port(), 0) << server.Error();
  RecordingStatView dialog;
  Fill(dialog.Session(), server.Port(), Zip(1000));
  EXPECT_EQ(Run(dialog), kUploadOk);
  EXPECT_EQ(server.RequestCount(), 3);
  EXPECT_EQ(server.Body(2), server.Body(3));
  EXPECT_TRUE(Driver().boxes.empty());
}

TEST_F(UploadTest, AbortWhileTheFileIsPreparedGives10) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  ConversionServer server(scratch_ / "server", {});
  ASSERT_GT(server.Port(), 0) << server.Error();
  const fs::path file = scratch_ / "late" / "course.zip";
  RecordingStatView dialog;
  Fill(dialog.Session(), server.Port(), file);
  // The file is not there yet: the worker waits for it until Abort is pressed.
  std::mutex m;
  std::condition_variable pressed;
  bool aborted = false;
  // Answers the dialog with one click on Abort, when the caption shows that the worker is
  // preparing the file. The mutex is needed because the worker's wait below reads the same flag
  // from another thread.
  Driver().hook = [&](Dialog& d) -> std::optional<UiStep> {
    std::lock_guard<std::mutex> lock(m);
    if (aborted || d.Text() != u"Preparing file for upload (this may take a while) ...") return std::nullopt;
    aborted = true;
    pressed.notify_all();
    return UiStep::Click(kIdCancel);
  };
  // Called for the worker's pauses. Those of 500 are the ones spent waiting for the file; the 1000
  // of the start attempt must pass, because the click does not come until after it.
  OnWait([&](int ms) {
    if (ms != 500) return;
    std::unique_lock<std::mutex> lock(m);
    // Limited to 20 seconds, so a click that never comes makes the test fail and not hang.
    pressed.wait_for(lock, std::chrono::seconds(20), [&] { return aborted; });
    // The click reaches the session a moment after the hook answers it: the
    // file appears only once the cancel flag is really set.
    for (int i = 0; i < 2000 && !dialog.Session().cancel; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // With the file in place the worker has no reason left to fail, so the status below can come
    // only from the cancel flag.
    WriteFile(file, RandomBytes(5000, 3));
  });
  EXPECT_EQ(Run(dialog), kUploadCancelled);
  EXPECT_TRUE(aborted);
  const auto captions = dialog.Captions();
  ASSERT_GE(captions.size(), 2u);
  EXPECT_EQ(captions[captions.size() - 2], u"Preparing file for upload (this may take a while) ...");
  EXPECT_EQ(captions.back(), u"Aborting, please wait...");
  // Once Abort has been pressed the button is disabled, so it cannot be pressed a second time.
  EXPECT_FALSE(dialog.shots.back().enabled);
  EXPECT_EQ(server.RequestCount(), 1);  // the start request only
  EXPECT_TRUE(Driver().boxes.empty());
}

// The dialog waits for the worker's "close" once Abort is pressed; an upload
// that fails after that must still send it, without a message.
TEST_F(UploadTest, AbortBeforeAFailureStillClosesTheDialog) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  ConversionServer server(scratch_ / "server", {});
  ASSERT_GT(server.Port(), 0) << server.Error();
  RecordingStatView dialog;
  // Nothing ever writes this file, so the worker runs out of tries after the cancel flag is set.
  Fill(dialog.Session(), server.Port(), scratch_ / "never" / "course.zip");
  std::mutex m;
  std::condition_variable pressed;
  bool aborted = false;
  Driver().hook = [&](Dialog& d) -> std::optional<UiStep> {
    std::lock_guard<std::mutex> lock(m);
    if (aborted || d.Text() != u"Preparing file for upload (this may take a while) ...") return std::nullopt;
    aborted = true;
    pressed.notify_all();
    return UiStep::Click(kIdCancel);
  };
  // The worker's first pause lasts until the dialog has taken the click
  // (its cancel flag is set), not merely until the click is on its way.
  OnWait([&](int ms) {
    if (ms != 500) return;
    {
      // The lock ends with this block, so the hook can take the mutex again while the loop below
      // polls the cancel flag.
      std::unique_lock<std::mutex> lock(m);
      pressed.wait_for(lock, std::chrono::seconds(20), [&] { return aborted; });
    }
    for (int i = 0; i < 2000 && !dialog.Session().cancel; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  // The failure decides the status, not the cancel: this gives kUploadBadFile where the test above
  // gives kUploadCancelled. The cancel just keeps the message box away.
  EXPECT_EQ(Run(dialog), kUploadBadFile);
  EXPECT_TRUE(Driver().boxes.empty());
  EXPECT_EQ(dialog.Captions().back(), u"Aborting, please wait...");
}

TEST_F(UploadTest, AFileThatNeverAppearsGivesItsPath) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  ConversionServer server(scratch_ / "server", {});
  ASSERT_GT(server.Port(), 0) << server.Error();
  const fs::path file = scratch_ / "none" / "course.zip";
  RecordingStatView dialog;
  Fill(dialog.Session(), server.Port(), file);
  EXPECT_EQ(Run(dialog), kUploadBadFile);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Error preparing file. Code: -1, " +
                                                    platform::ui::FromUtf8(file.string())});
  // One wait for the start attempt, then nine of 500 while the file is missing, 4.5 seconds in all
  // before the worker gives up.
  std::vector<int> waits = {1000};
  waits.insert(waits.end(), 9, 500);
  EXPECT_EQ(Waits(), waits);
  // The start request goes out before the file is looked for, so the server has seen one request
  // even though no part follows.
  EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(UploadTest, NothingIsSentWithoutAPasswordOrWithABoundaryInAField) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  ConversionServer server(scratch_ / "server", {});
  ASSERT_GT(server.Port(), 0) << server.Error();
  struct Case {
    // Applied after Fill, which would otherwise overwrite the change. An empty user name is
    // treated like an empty password, with the same status and message.
    std::function<void(UploadSession&)> change;
    int status;
    std::u16string box;
  } cases[] = {
      {[](UploadSession& s) { s.password.clear(); }, kUploadNoPassword,
       u"No server password is set. Enter it on the Server tab of Options."},
      {[](UploadSession& s) { s.userName.clear(); }, kUploadNoPassword,
       u"No server password is set. Enter it on the Server tab of Options."},
      {[](UploadSession& s) { s.caption = "a\r\n-----------------------------0123456789012--\r\n"; },
       kUploadBadFile,
       u"The upload cannot be sent: the caption holds the text that separates the fields of an upload. "
       u"Please change it and try again."},
  };
  const fs::path file = Zip(1000);
  for (const Case& c : cases) {
    Driver().boxes.clear();
    RecordingStatView dialog;
    Fill(dialog.Session(), server.Port(), file);
    c.change(dialog.Session());
    EXPECT_EQ(Run(dialog), c.status);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{c.box});
    EXPECT_EQ(dialog.shots.back().caption, u"Transfer failed!");
  }
  // One server is kept for all the cases, so this zero covers the three of them together.
  EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(UploadTest, AServerThatCannotBeReachedBreaksTheTransferOffSilently) {
  // A port on which nothing listens, so the connection is refused at once.
  const int closed = http_test::ClosedLoopbackPort();
  struct Case {
    std::string server;
    int port;
    int status;
  } cases[] = {
      {"127.0.0.1", closed, kUploadBrokenOff},
      {"upload-server.invalid", 80, kUploadBrokenOff},
      {"bad host name", 80, kUploadNoConnection},
  };
  // Names under .invalid are reserved and never resolve, so that case fails at the lookup and the
  // first one at the connection; both give kUploadBrokenOff. A name with spaces gives
  // kUploadNoConnection and, unlike them, a message box.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    Driver().boxes.clear();
    RecordingStatView dialog;
    Fill(dialog.Session(), c.port, Zip(1000));
    dialog.Session().server = c.server;
    // With this set, a transfer that is broken off ends on "Retrying connection..." and not on
    // "Transfer failed!".
    dialog.Session().retrying = true;
    EXPECT_EQ(Run(dialog), c.status);
    if (c.status == kUploadBrokenOff) {
      EXPECT_TRUE(Driver().boxes.empty());  // the core says it could not reach the host
      EXPECT_EQ(dialog.Captions().back(), u"Retrying connection...");
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{
                                u"Communication error occurred. Please check your Internet connection."});
    }
  }
}

TEST_F(UploadTest, TlsServerIsAcceptedWithItsCaAndRefusedWithout) {
  FW_NEED_TOOL(fw_test::Installed("python3") && fw_test::Installed("openssl"),
               "needs python3 for the stand-in conversion server and openssl");
  http_test::TestCertificates certs = http_test::MakeTestCertificates(scratch_ / "tls");
  ASSERT_TRUE(certs.Ok()) << certs.error;
  ConversionServer server(scratch_ / "server", {}, {certs.certFile, certs.keyFile});
  ASSERT_GT(server.Port(), 0) << server.Error();
  const fs::path file = Zip(1000);
  {
    RecordingStatView dialog;
    Fill(dialog.Session(), server.Port(), file);
    dialog.Session().server = "https://127.0.0.1";
    EXPECT_EQ(Run(dialog), kUploadBrokenOff);
    // The certificate is refused during the handshake, before any request is sent, so neither the
    // user name nor the password has left the client.
    EXPECT_EQ(server.RequestCount(), 0);
  }
  // Written between two runs in one process: the second run has to read the settings afresh to
  // accept the certificate.
  WriteAddInSetting(u"HttpCaFile", platform::ui::FromUtf8(certs.caFile));
  RecordingStatView dialog;
  Fill(dialog.Session(), server.Port(), file);
  dialog.Session().server = "https://127.0.0.1";
  EXPECT_EQ(Run(dialog), kUploadOk);
  // The start and the last part of the second run; the first run added none.
  EXPECT_EQ(server.RequestCount(), 2);
  EXPECT_EQ(dialog.Session().reply.rfind("/lms/view/", 0), 0u);
}

TEST_F(UploadTest, ANamedProxyOrTheEnvironmentsCarriesTheRequests) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  ConversionServer proxy(scratch_ / "proxy", {});
  ASSERT_GT(proxy.Port(), 0) << proxy.Error();
  const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
  // The server's own port is closed: only the proxy can answer.
  const int closed = http_test::ClosedLoopbackPort();
  const fs::path file = Zip(1000);
  // The first round names the proxy in the session. The second says AUTO and finds the same
  // address in http_proxy, which is set for that round alone.
  for (const std::string& proxyText : {proxyAddress, std::string("AUTO")}) {
    if (proxyText == "AUTO") setenv("http_proxy", ("http://" + proxyAddress).c_str(), 1);
    RecordingStatView dialog;
    Fill(dialog.Session(), closed, file);
    dialog.Session().proxy = proxyText;
    EXPECT_EQ(Run(dialog), kUploadOk) << proxyText;
  }
  // The environment belongs to the whole process, so the variable must not stay behind for later
  // tests.
  unsetenv("http_proxy");
  // Two uploads of two requests each.
  ASSERT_EQ(proxy.RequestCount(), 4);
  // A proxy is sent the full address in the request line, not just the path. The closed port in it
  // shows that the request was meant for the server and passed through the proxy.
  EXPECT_EQ(
      proxy.Head(1).rfind("POST http://127.0.0.1:" + std::to_string(closed) + "/lms/publish/ HTTP/1.0", 0),
      0u)
      << proxy.Head(1);
}

}  // namespace

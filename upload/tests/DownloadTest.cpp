/*
 * Tests downloads and the host check against a loopback HTTP server, many of whose addresses
 * misbehave on purpose: missing, broken off, too large, slow, endless or silent. The tests make
 * the calls with 16-bit and 8-bit texts and compare the return code, the error text, the message
 * boxes and the files left in the target's folder. Windows are worked through the driver's hook,
 * which presses Cancel once a handler has set sending_.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "shared/Settings.h"
#include "upload/DHostCheckDialog.h"
#include "upload/HttpDownload.h"
#include "upload/QvUpload.h"
#include "upload/QvUploadCalls.h"
#include "upload/tests/UploadTestSupport.h"

namespace {

using namespace upload_test;
using http_test::LoopbackServer;

class DownloadTest : public UploadFixture {
protected:
  void SetUp() override {
    UploadFixture::SetUp();
    server_->Get("/file.bin", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(content_, "application/octet-stream");
    });
    server_->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>Not Found</html>", "text/html");
    });
    server_->Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      // Announces 100000 bytes but delivers 1000, so the client is left with a length that is not
      // met.
      res.set_content_provider(100000, "application/octet-stream",
                               [](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write(std::string(1000, 'b').data(), 1000);
                                 return false;  // the connection breaks off
                               });
    });
    server_->Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      // 3 << 20 is 3,145,728 bytes, above the limit of 2 MB that the failure test sets.
      res.set_content(std::string(3 << 20, 'h'), "application/octet-stream");
    });
    // A byte every tenth of a second: never stalled, never done in time.
    server_->Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        // 50 bytes with a pause of 100 ms after each take about 5 seconds; being chunked, the
        // answer announces no length.
        for (int i = 0; i < 50; ++i) {
          if (!sink.write("t", 1)) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        sink.done();
        return true;
      });
    });
    // A byte every tenth of a second until the test ends.
    server_->Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        while (!ending_) {
          // Set before the first byte, so that the hook cancels a transfer whose request has
          // reached the server.
          sending_ = true;
          if (!sink.write("e", 1)) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        sink.done();
        return true;
      });
    });
    // Takes the request and says nothing until the test ends.
    server_->Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      // No byte is sent here, so this flag alone tells the hook that the request has arrived.
      sending_ = true;
      while (!ending_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.status = 404;
    });
    // Sends far more than a host check reads, and never ends by itself.
    server_->Get("/flood", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        const std::string block(16 * 1024, 'f');
        while (!ending_) {
          if (!sink.write(block.data(), block.size())) return false;
          // Counts the blocks the server could write, which is what the client read plus what the
          // socket buffers took in.
          flooded_ += block.size();
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        sink.done();
        return true;
      });
    });
    server_->Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      // The address is made when a request comes, after Start has run; the routes are set up
      // before it.
      res.set_redirect(server_.Url("/file.bin"));
    });
    ASSERT_GT(server_.Start(), 0);
    target_ = scratch_ / "dl" / "jw_toc.xml";
    fs::create_directories(target_.parent_path());
  }
  void TearDown() override {
    // Must come before Stop: the handlers of /endless, /silent and /flood loop until this is set,
    // and a server that waits for its handlers could not end.
    ending_ = true;
    server_.Stop();
    platform::ui::ResetTimers();
    UploadFixture::TearDown();
  }
  // The files of the target's folder, so that no partial file goes unseen.
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(target_.parent_path())) names.push_back(e.path().filename());
    return names;
  }

  // Answers the window of a transfer (by its template) with Cancel once the
  // server has begun, and notes when; keeps what the window showed.
  void CancelOnceSending(const std::u16string& window) {
    // Returning nothing leaves the window as it is until the hook is asked again. The texts are
    // taken anew each time, so shown_ ends up with those of the moment of the Cancel, as title,
    // address and host check text joined by '|'. Once cancelledAt_ is set the hook stays out, so
    // there is one click.
    Driver().hook = [this, window](platform::ui::Dialog& d) -> std::optional<UiStep> {
      if (d.Name() != window || cancelledAt_) return std::nullopt;
      shown_ = d.Text() + u"|" + d.GetItemText(8011) + u"|" + d.GetItemText(8010);
      if (!sending_) return std::nullopt;
      cancelledAt_ = std::chrono::steady_clock::now();
      return UiStep::Click(platform::ui::kIdCancel);
    };
  }
  // Milliseconds from the Cancel to now.
  long SinceCancel() const {
    // cancelledAt_ must hold a time; the tests assert that before they call this.
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                      *cancelledAt_)
                    .count());
  }

  // The length 16 is spelled out because a zero byte follows the 7 characters of "<?xml?>" and
  // would otherwise end the text. With that zero, 0x01 and 0xFF in the content, a download that
  // treated it as text would not compare equal.
  std::string content_ = std::string("<?xml?>\0\x01\xFFtopics", 16) + RandomBytes(70000, 5);
  LoopbackServer server_;
  fs::path target_;
  std::atomic<bool> ending_{false}, sending_{false};
  std::atomic<size_t> flooded_{0};
  std::optional<std::chrono::steady_clock::time_point> cancelledAt_;
  std::u16string shown_;
};

// Counts the ticks of a timer of the user-interface thread: they go on only
// while that thread keeps running its loop.
class Ticker : public platform::ui::Window {
public:
  Ticker() { SetTimer(1, 10); }
  // Ends the timer with the object, so that no tick comes for a ticker that is gone.
  ~Ticker() override { KillTimer(1); }
  void OnTimer(int) override { ++ticks; }
  int ticks = 0;
};

TEST_F(DownloadTest, TheWholeBodyIsWrittenToTheFile) {
  // A file already there has to be replaced as a whole, with nothing of the older copy left.
  WriteFile(target_, "an older copy");
  const std::u16string url = platform::ui::FromUtf8(server_.Url("/file.bin"));
  const std::u16string path = platform::ui::FromUtf8(target_.string());
  // Filled beforehand, so that a successful call that wrote to the error buffer would show.
  char16_t error[64] = u"untouched";
  // The last argument gives the width of the texts, 1 for 16-bit and 0 for 8-bit; the 64 is the
  // buffer's size in characters.
  EXPECT_EQ(HttpDownload2Call(url.c_str(), path.c_str(), error, 64, 1), 0);
  EXPECT_TRUE(ReadFile(target_) == content_);
  EXPECT_EQ(std::u16string(error), u"untouched");
  // A redirect is followed; the 8-bit caller's texts work the same.
  fs::remove(target_);
  EXPECT_EQ(HttpDownload2Call(server_.Url("/moved").c_str(), target_.c_str(), nullptr, 0, 0), 0);
  EXPECT_TRUE(ReadFile(target_) == content_);
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"jw_toc.xml"});
}

// The transfer library's reasons can carry the time an attempt took
// ("after 1 ms", "after 1003 milliseconds") and the bytes it got ("with 9 bytes received"), which
// differ between attempts at the same address.
static std::string WithoutTimings(const std::string& text) {
  // Turns "after 1003 milliseconds with 9 out of 100000 bytes received" into "after N ms with N
  // bytes received", so that the reasons of two attempts can be compared.
  const std::string timeless = std::regex_replace(text, std::regex("after [0-9]+ m(s|illiseconds)"), "after N ms");
  return std::regex_replace(timeless, std::regex("with [0-9]+ (out of [0-9]+ )?bytes"), "with N bytes");
}

TEST_F(DownloadTest, FailuresGiveOneWithTheReasonAndLeaveNoFile) {
  // This copy must outlast each failure, which shows that the target is not touched until a
  // download has succeeded.
  WriteFile(target_, "an older copy");
  WriteAddInSetting(u"HttpDownloadLimitMB", u"2");
  WriteAddInSetting(u"HttpDownloadDeadline", u"1");
  const int closed = http_test::ClosedLoopbackPort();
  struct Case {
    std::string url;
    std::string reason;  // the start of the reason
  } cases[] = {
      {server_.Url("/missing"), "HTTP status 404"},
      {server_.Url("/broken"), ""},
      {server_.Url("/huge"), "The download is larger than 2 MB: "},
      {server_.Url("/trickle"), ""},
      {"http://topics.invalid/jw_toc.xml", "Could not resolve host: topics.invalid"},
      {"http://127.0.0.1:" + std::to_string(closed) + "/jw_toc.xml", ""},
      {"ftp://127.0.0.1/jw_toc.xml", "Only http and https addresses can be downloaded."},
      {"file:///etc/hostname", "Only http and https addresses can be downloaded."},
  };
  // Each address is tried three times: with a 16-bit buffer, with an 8-bit one and with none,
  // where a message box has to carry the reason. The file and its folder are checked after all
  // three.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::u16string url = platform::ui::FromUtf8(c.url);
    const std::u16string path = platform::ui::FromUtf8(target_.string());
    char16_t wide[200] = {};
    EXPECT_EQ(HttpDownload2Call(url.c_str(), path.c_str(), wide, 200, 1), 1);
    const std::string wideText = platform::ui::ToUtf8(wide);
    EXPECT_FALSE(wideText.empty());
    // rfind at position 0 can match just at the start, so this compares a prefix. An empty reason
    // fits any text, which is why the check before it asks for some text at all.
    EXPECT_EQ(wideText.rfind(c.reason, 0), 0u) << wideText;
    char narrow[200] = {};
    EXPECT_EQ(HttpDownload2Call(c.url.c_str(), target_.c_str(), narrow, 200, 0), 1);
    EXPECT_EQ(WithoutTimings(narrow), WithoutTimings(wideText));
    // Without a buffer the same text is shown.
    Driver().boxes.clear();
    EXPECT_EQ(HttpDownload2Call(c.url.c_str(), target_.c_str(), nullptr, 0, 0), 1);
    ASSERT_EQ(Driver().boxes.size(), 1u);
    EXPECT_EQ(WithoutTimings(platform::ui::ToUtf8(Driver().boxes[0].text)), WithoutTimings(wideText));
    EXPECT_NE(Driver().boxes[0].icon, 0);
    EXPECT_EQ(ReadFile(target_), "an older copy");
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"jw_toc.xml"});
  }
}

TEST_F(DownloadTest, TheErrorTextIsCutToTheBuffer) {
  char16_t wide[8];
  // The filler shows which of the 8 places a call has written.
  std::fill(std::begin(wide), std::end(wide), u'#');
  char narrow[8];
  std::fill(std::begin(narrow), std::end(narrow), '#');
  EXPECT_EQ(HttpDownload2Call(server_.Url("/missing").c_str(), target_.c_str(), narrow, 6, 0), 1);
  // A size of 6 leaves room for 5 characters and the closing zero: "HTTP status 404" becomes "HTTP
  // " and a zero, and the two '#' beyond stay. Comparing 8 characters by length looks past that
  // zero.
  EXPECT_EQ(std::string(narrow, 8), std::string("HTTP \0##", 8));
  const std::u16string url = platform::ui::FromUtf8(server_.Url("/missing"));
  const std::u16string path = platform::ui::FromUtf8(target_.string());
  EXPECT_EQ(HttpDownload2Call(url.c_str(), path.c_str(), wide, 6, 1), 1);
  EXPECT_EQ(std::u16string(wide, 8), std::u16string(u"HTTP \0##", 8));
  EXPECT_TRUE(Driver().boxes.empty());
}

TEST_F(DownloadTest, TouchHostTakesAnyAnswerWithTheWindowShownMeanwhile) {
  class Window : public DHostCheckDialog {
  public:
    bool OnInitDialog() override {
      // Noted before the base class acts, so the events give the order in which the window opened
      // and closed.
      events.push_back("shown");
      return DHostCheckDialog::OnInitDialog();
    }
    void OnDestroy() override {
      events.push_back("closed");
      DHostCheckDialog::OnDestroy();
    }
    std::vector<std::string> events;
  };
  // The handler runs on a thread of the server, so seen is shared with the test and needs the
  // lock.
  std::mutex m;
  std::vector<std::string> seen;
  Window window;
  server_->Get("/zeph/control/main", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(m);
    // Asks the window while the request is still unanswered, so "asked while animating" proves
    // that the indicator runs during the wait itself.
    seen.push_back(window.IsAnimating() ? "asked while animating" : "asked");
    res.status = 404;
  });
  // The handler answers with 404, and that is still an answer, so the host counts as reached.
  EXPECT_EQ(TouchHost("127.0.0.1", static_cast<uint16_t>(server_.Port()), "/zeph/control/main", window), 0);
  EXPECT_EQ(window.events, (std::vector<std::string>{"shown", "closed"}));
  EXPECT_FALSE(window.IsVisible());
  {
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(seen, std::vector<std::string>{"asked while animating"});
  }
  EXPECT_EQ(window.FindDeep(8010)->Text(), u"Checking for host, please wait...");

  const std::u16string host = u"http://127.0.0.1";
  EXPECT_EQ(TouchHostCall(host.c_str(), server_.Port(), u"/zeph/control/main", 1), 0);
  EXPECT_EQ(TouchHostCall("127.0.0.1", http_test::ClosedLoopbackPort(), "/zeph/control/main", 0), 1);
  EXPECT_EQ(TouchHostCall("conversion.invalid", 80, "/zeph/control/main", 0), 1);
  EXPECT_TRUE(Driver().boxes.empty());
}

TEST_F(DownloadTest, ADownloadRunsInItsWindowBesideTheUiAndCancelEndsItAtOnceLeavingNoFile) {
  WriteFile(target_, "an older copy");
  Ticker ticker;
  CancelOnceSending(u"8002");
  const std::u16string url = platform::ui::FromUtf8(server_.Url("/endless"));
  const std::u16string path = platform::ui::FromUtf8(target_.string());
  char16_t error[100] = {};
  EXPECT_EQ(HttpDownload2Call(url.c_str(), path.c_str(), error, 100, 1), kHttpDownloadCancelled);
  ASSERT_TRUE(cancelledAt_) << "the window was never asked for a step";
  EXPECT_LT(SinceCancel(), 2000) << "the stall time-out is a minute, the deadline too";
  EXPECT_EQ(std::u16string(error), u"The download was cancelled.");
  // The part after the last '|' is the host check's text, which is no concern of a download, so it
  // is cut off before comparing.
  EXPECT_EQ(shown_.substr(0, shown_.rfind(u'|')), u"Downloading|" + url);
  EXPECT_GT(ticker.ticks, 0) << "the ui thread's timers stood still while the download ran";
  EXPECT_EQ(ReadFile(target_), "an older copy");
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"jw_toc.xml"});

  // Without a buffer a cancel shows nothing; a download that ends by itself
  // closes its window.
  cancelledAt_.reset();
  // With cancelledAt_ emptied the hook clicks again; sending_ is still set from the first
  // transfer, so this Cancel can come at the window's first step.
  EXPECT_EQ(HttpDownload2Call(server_.Url("/endless").c_str(), target_.c_str(), nullptr, 0, 0),
            kHttpDownloadCancelled);
  EXPECT_TRUE(Driver().boxes.empty());
  Driver().hook = nullptr;
  // Without the hook no Cancel is pressed, so the window has to close through the end of the
  // transfer itself.
  EXPECT_EQ(HttpDownload2Call(server_.Url("/file.bin").c_str(), target_.c_str(), nullptr, 0, 0), 0);
  EXPECT_TRUE(ReadFile(target_) == content_);
  EXPECT_TRUE(Driver().errors.empty());
}

TEST_F(DownloadTest, TheHostCheckReadsAtMost64KBAndCancelInItsWindowEndsItAtOnce) {
  // An answer that never ends is still an answer: the check stops reading.
  EXPECT_EQ(TouchHostCall("127.0.0.1", server_.Port(), "/flood", 0), 0);
  // The bound of 4 MB is far above 64 KB because flooded_ includes what the socket buffers hold; a
  // check that read on would pass it in time.
  EXPECT_LT(flooded_.load(), size_t(4) << 20) << "the check went on reading";

  Ticker ticker;
  // /flood does not set sending_, so the click waits until /silent has taken its request.
  CancelOnceSending(u"8001");
  // 2: the author cancelled, so the caller says nothing of a host that
  // did not answer.
  EXPECT_EQ(TouchHostCall("127.0.0.1", server_.Port(), "/silent", 0), 2);
  ASSERT_TRUE(cancelledAt_) << "the window was never asked for a step";
  EXPECT_LT(SinceCancel(), 2000) << "the stall time-out is a minute, the deadline too";
  // The host check's text is the last of the three parts in shown_.
  EXPECT_EQ(shown_.substr(shown_.rfind(u'|') + 1), u"Checking for host, please wait...");
  EXPECT_GT(ticker.ticks, 0) << "the ui thread's timers stood still while the check ran";
  EXPECT_TRUE(Driver().boxes.empty());
}

}  // namespace

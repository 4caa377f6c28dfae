// QvUpload.so as the suite loads it: from the tree's bin folder, by name.
// The library has its own dialog driver (a command-line run takes each
// dialog's default and reports it on standard error) and its real waits.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "upload/QvUpload.h"
#include "upload/tests/UploadTestSupport.h"

namespace {

using namespace upload_test;
using platform::ui::FromUtf8;

// Owns the dlopen handle, so pointers from Find are good only while this object lives. Copying is
// deleted because two owners would each call dlclose for one dlopen.
class UploadModule {
public:
  // RTLD_NOW binds the library's undefined functions at load, so a missing one fails here and not
  // in the middle of a call. A failed load leaves handle_ null; nothing is thrown.
  UploadModule() : handle_(dlopen(FW_TEST_TREE "/bin/QvUpload.so", RTLD_NOW | RTLD_LOCAL)) {}
  ~UploadModule() {
    if (handle_) dlclose(handle_);
  }
  UploadModule(const UploadModule&) = delete;
  UploadModule& operator=(const UploadModule&) = delete;
  template <typename Function>
  Function Find(const char* name) const {
    // The cast is unchecked: Function must match the export's real signature. A null handle and an
    // unknown name both give nullptr, which SetUp turns into a failure.
    return handle_ ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
  }

private:
  void* handle_;
};

class ExportsTest : public UploadFixture {
protected:
  void SetUp() override {
    UploadFixture::SetUp();
    WriteAddInSetting(u"InstallPath", platform::ui::FromUtf8(FW_TEST_TREE));
    startUpload_ = module_.Find<StartUploadFunction>("startUpload");
    download2_ = module_.Find<HttpDownload2Function>("httpDownload2");
    download_ = module_.Find<HttpDownloadFunction>("httpDownload");
    touchHost_ = module_.Find<TouchHostFunction>("TouchHost");
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test calls
    // through a null pointer.
    ASSERT_NE(startUpload_, nullptr);
    ASSERT_NE(download2_, nullptr);
    ASSERT_NE(download_, nullptr);
    ASSERT_NE(touchHost_, nullptr);
  }
  // Lives as long as the fixture, which keeps the library loaded for the four pointers below.
  UploadModule module_;
  StartUploadFunction startUpload_ = nullptr;
  HttpDownload2Function download2_ = nullptr;
  HttpDownloadFunction download_ = nullptr;
  TouchHostFunction touchHost_ = nullptr;
};

TEST_F(ExportsTest, TheReplyReachesUtf16And8BitCallersCutTo1024WithItsTerminator) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  const std::string longReply = "/lms/view/" + std::string(1500, 'v');
  // 3000 bytes encode to 4052 Base64 characters, less than one part, so each call makes two
  // requests: the start and the last part. Requests 2 and 4 are thus the last parts of the UTF-16
  // and the 8-bit call.
  ConversionServer server(scratch_ / "server", {"2=200:" + longReply, "4=200:" + longReply});
  ASSERT_GT(server.Port(), 0) << server.Error();
  const fs::path file = scratch_ / "upload" / "course.zip";
  WriteFile(file, RandomBytes(3000, 9));
  const char* password = "9FD21481E07C95EF";

  std::u16string w[10] = {
      u"",       u"127.0.0.1", u"/lms/publish/",        u"2000.2.1.20070411", u"ann", FromUtf8(password),
      u"Safety", u"",          FromUtf8(file.string()), u"course.ppt"};
  // Longer than the 1024 elements the library may fill. The '#' filling shows how far it wrote:
  // 1023 characters, the terminator at index 1023, and index 1024 still '#'.
  std::vector<char16_t> wideReply(1100, u'#');
  setenv("FENWRIGHT_HTTP_TRACE", "1", 1);
  ::testing::internal::CaptureStderr();
  // The library shares the process's ui driver: a command-line run's, which
  // reports each dialog on standard error.
  std::optional<platform::ui::ScopedDriver> commandLine(
      std::in_place, std::make_unique<platform::ui::CommandLineDriver>(&std::cerr));
  // The argument just before the reply buffer gives the text form: 1 here for UTF-16, 0 in the
  // second call for 8-bit. It has to fit the strings and the reply buffer passed with it.
  const int wideStatus = startUpload_(w[0].c_str(), w[1].c_str(), w[2].c_str(), w[3].c_str(), w[4].c_str(),
                                      w[5].c_str(), w[6].c_str(), w[7].c_str(), w[8].c_str(), w[9].c_str(), 3,
                                      5, 1, 0, server.Port(), 1, wideReply.data());
  commandLine.reset();
  const std::string output = ::testing::internal::GetCapturedStderr();
  unsetenv("FENWRIGHT_HTTP_TRACE");
  EXPECT_EQ(wideStatus, 0);
  EXPECT_EQ(std::u16string(wideReply.data()), FromUtf8(longReply.substr(0, 1023)));
  EXPECT_EQ(wideReply[1024], u'#');
  // The trace and the dialog report are there; the password is in neither.
  EXPECT_NE(output.find("http: > POST /lms/publish/ HTTP/1.0"), std::string::npos) << output;
  EXPECT_NE(output.find("\"Upload completed\""), std::string::npos) << output;
  EXPECT_EQ(output.find(password), std::string::npos) << output;

  std::vector<char> narrowReply(1100, '#');
  const int narrowStatus =
      startUpload_("BYPASS", "127.0.0.1", "/lms/publish/", "2000.2.1.20070411", "ann", password, "Safety", "",
                   file.c_str(), "course.ppt", 3, 5, 1, 0, server.Port(), 0, narrowReply.data());
  EXPECT_EQ(narrowStatus, 0);
  EXPECT_EQ(std::string(narrowReply.data()), longReply.substr(0, 1023));
  EXPECT_EQ(narrowReply[1024], '#');
  EXPECT_EQ(*Field(server.Body(2), "password"), password);  // it goes to the server, nowhere else
  EXPECT_EQ(*Field(server.Body(4), "username"), "ann");
}

TEST_F(ExportsTest, OtherStatusesLeaveTheReplyAsTheCallerFilledIt) {
  FW_NEED_TOOL(fw_test::Installed("python3"), "needs python3 for the stand-in conversion server");
  ConversionServer server(scratch_ / "server", {});
  ASSERT_GT(server.Port(), 0) << server.Error();
  std::vector<char> reply(1024, '#');
  // A missing file alone would still cost a start request, so the count of zero below shows that
  // the empty password ends the upload first.
  EXPECT_EQ(startUpload_("", "127.0.0.1", "/lms/publish/", "v", "ann", "", "c", "", "/nonexistent.zip", "", 3,
                         5, 1, 0, server.Port(), 0, reply.data()),
            16);
  // Compared by range because the untouched buffer holds no terminator; reading it as a C string
  // would run past its end.
  EXPECT_EQ(std::string(reply.begin(), reply.end()), std::string(1024, '#'));
  EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(ExportsTest, DownloadsAndTheHostCheck) {
  http_test::LoopbackServer server;
  server->Get("/topic.xml",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("<toc/>", "text/xml"); });
  ASSERT_GT(server.Start(), 0);
  const fs::path target = scratch_ / "topic.xml";
  EXPECT_EQ(download2_(server.Url("/topic.xml").c_str(), target.c_str(), nullptr, 0, 0), 0);
  EXPECT_EQ(ReadFile(target), "<toc/>");
  char16_t error[64] = {};
  const std::u16string url = FromUtf8(server.Url("/nothing.xml"));
  const std::u16string path = FromUtf8((scratch_ / "nothing.xml").string());
  // The 64 counts char16_t elements, not bytes, and the closing 1 goes with UTF-16 strings.
  EXPECT_EQ(download2_(url.c_str(), path.c_str(), error, 64, 1), 1);
  EXPECT_EQ(std::u16string(error), u"HTTP status 404");
  EXPECT_FALSE(fs::exists(scratch_ / "nothing.xml"));
  // httpDownload has no buffer: the library's message box shows the reason,
  // through the process's one ui driver (the test's).
  Driver().boxes.clear();
  EXPECT_EQ(download_("ftp://127.0.0.1/topic.xml", target.c_str(), 0), 1);
  ASSERT_EQ(Driver().boxes.size(), 1u);
  EXPECT_EQ(Driver().boxes[0].caption, u"Vandrelite Fenwright");
  EXPECT_EQ(Driver().boxes[0].text, u"Only http and https addresses can be downloaded.");

  // The test adds no handler for this path, yet a listening port gives 0; the closed port below
  // gives 1.
  EXPECT_EQ(touchHost_("127.0.0.1", server.Port(), "/zeph/control/main", 0), 0);
  EXPECT_EQ(touchHost_("127.0.0.1", http_test::ClosedLoopbackPort(), "/zeph/control/main", 0), 1);
}

}  // namespace

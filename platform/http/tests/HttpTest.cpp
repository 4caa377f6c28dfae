#include "platform/http/Http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/http/tests/LoopbackServer.h"
#include "platform/http/tests/TestCertificates.h"
#include "platform/testing/TestSupport.h"

namespace {

using namespace platform::http;
using http_test::LoopbackServer;

// Every exchange of these tests is short: a few seconds at most.
Options Quick() {
  Options o;
  o.agent = "Fenwright Test";
  o.proxyMode = ProxyMode::kDirect;
  o.connectTimeoutMs = 3000;
  o.stallTimeoutMs = 3000;
  return o;
}

struct Collected {
  Response response;
  std::string body;
};

Collected Fetch(const Options& o, Request r) {
  Collected c;
  c.response = Send(o, r, [&c](std::string_view piece) {
    c.body.append(piece);
    return true;
  });
  return c;
}

Request Get(std::string url) {
  Request r;
  r.url = std::move(url);
  return r;
}

class HttpTest : public ::testing::Test {
protected:
  void SetUp() override {
    http_test::ClearProxyEnvironment();
    unsetenv("FENWRIGHT_HTTP_TRACE");
  }
};

TEST(ServerUrlTest, SchemeFollowsTheHostTextAndPort) {
  struct Case {
    const char* host;
    uint16_t port;
    const char* path;
    const char* url;  // null: refused
  } cases[] = {
      {"convert.example", 80, "/lms/publish/", "http://convert.example:80/lms/publish/"},
      {"http://convert.example", 8080, "/lms/publish/", "http://convert.example:8080/lms/publish/"},
      {"HTTPS://convert.example/", 8443, "/x", "https://convert.example:8443/x"},
      {"convert.example", 443, "/x", "https://convert.example:443/x"},
      {"http://convert.example", 443, "/x", "https://convert.example:443/x"},
      {"127.0.0.1", 9000, "zeph/control/main", "http://127.0.0.1:9000/zeph/control/main"},
      {"[::1]", 9000, "/a b\x01\xE9", "http://[::1]:9000/a%20b%01%E9"},
      {"", 80, "/", nullptr},
      {"https://", 80, "/", nullptr},
      {"user@convert.example", 80, "/", nullptr},
      {"convert example", 80, "/", nullptr},
      {"convert.example:81", 80, "/", nullptr},
      {"convert.example", 0, "/", nullptr},
  };
  for (const Case& c : cases) {
    const auto url = ServerUrl(c.host, c.port, c.path);
    if (c.url) {
      ASSERT_TRUE(url.has_value()) << c.host;
      EXPECT_EQ(*url, c.url);
    } else {
      EXPECT_FALSE(url.has_value()) << c.host;
    }
  }
  EXPECT_TRUE(IsHttpUrl("HTTP://a"));
  EXPECT_TRUE(IsHttpUrl("https://a"));
  EXPECT_FALSE(IsHttpUrl("ftp://a"));
  EXPECT_FALSE(IsHttpUrl("file:///etc/passwd"));
}

TEST_F(HttpTest, PostOverHttp10SendsTheBodyAndHeadersAsGiven) {
  LoopbackServer server;
  std::mutex m;
  httplib::Request seen;
  server->Post("/lms/publish/", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(m);
    seen = req;
    res.set_content("/course/1", "text/plain");
  });
  ASSERT_GT(server.Start(), 0);
  Request r;
  r.method = "POST";
  r.url = server.Url("/lms/publish/");
  r.http10 = true;
  r.headers = {"Content-type: text/x-fields; charset=x", "Accept:"};
  const std::string body("a=1\r\nb=\0two", 11);
  r.body = body;
  Collected c = Fetch(Quick(), r);
  ASSERT_TRUE(c.response.Ok()) << c.response.error;
  EXPECT_EQ(c.response.status, 200);
  EXPECT_EQ(c.body, "/course/1");
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(seen.version, "HTTP/1.0");
  EXPECT_EQ(seen.body, body);
  EXPECT_EQ(seen.get_header_value("Content-Type"), "text/x-fields; charset=x");
  EXPECT_EQ(seen.get_header_value_count("Content-Type"), 1u);
  EXPECT_EQ(seen.get_header_value("User-Agent"), "Fenwright Test");
  EXPECT_FALSE(seen.has_header("Accept"));
}

TEST_F(HttpTest, ErrorStatusesAreAnswersNotFailures) {
  LoopbackServer server;
  server->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such page", "text/plain");
  });
  ASSERT_GT(server.Start(), 0);
  Collected c = Fetch(Quick(), Get(server.Url("/missing")));
  EXPECT_TRUE(c.response.Ok());
  EXPECT_EQ(c.response.status, 404);
  EXPECT_EQ(c.body, "no such page");
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreSpoken) {
  for (const char* url :
       {"ftp://127.0.0.1/x", "file:///etc/hostname", "gopher://127.0.0.1/", "127.0.0.1/x", ""}) {
    Collected c = Fetch(Quick(), Get(url));
    EXPECT_EQ(c.response.failure, Failure::kBadUrl) << url;
    EXPECT_FALSE(c.response.error.empty());
  }
  // A redirect to another scheme is not followed.
  LoopbackServer server;
  server->Get("/away", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file:///etc/hostname");
  });
  server->Get("/next", [&server](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server.Url("/there"));
  });
  server->Get("/there",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("here", "text/plain"); });
  ASSERT_GT(server.Start(), 0);
  Options follow = Quick();
  follow.followRedirects = true;
  Collected away = Fetch(follow, Get(server.Url("/away")));
  EXPECT_FALSE(away.response.Ok());
  Collected next = Fetch(follow, Get(server.Url("/next")));
  EXPECT_TRUE(next.response.Ok());
  EXPECT_EQ(next.body, "here");
  Collected unfollowed = Fetch(Quick(), Get(server.Url("/next")));
  EXPECT_EQ(unfollowed.response.status, 302);
}

TEST_F(HttpTest, FailuresSayWhereTheExchangeBrokeOff) {
  // A reserved name is refused before any name server is asked.
  Collected unknown = Fetch(Quick(), Get("http://no-such-host.invalid/x"));
  EXPECT_EQ(unknown.response.failure, Failure::kConnect);
  EXPECT_NE(unknown.response.error.find("no-such-host.invalid"), std::string::npos);

  const int closed = http_test::ClosedLoopbackPort();
  ASSERT_GT(closed, 0);
  Collected refused = Fetch(Quick(), Get("http://127.0.0.1:" + std::to_string(closed) + "/x"));
  EXPECT_EQ(refused.response.failure, Failure::kConnect);
  EXPECT_EQ(refused.response.status, 0);

  http_test::SilentListener silent;
  ASSERT_GT(silent.Port(), 0);
  Collected nothing = Fetch(Quick(), Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/x"));
  EXPECT_EQ(nothing.response.failure, Failure::kNoReply);
  EXPECT_EQ(silent.Accepted(), 1);
}

TEST_F(HttpTest, AStalledReplyEndsAtTheStallTimeOutAndCancelEndsAnExchange) {
  LoopbackServer server;
  std::atomic<bool> entered{false};
  server->Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    res.set_content("late", "text/plain");
  });
  ASSERT_GT(server.Start(), 0);
  Options stall = Quick();
  stall.stallTimeoutMs = 1000;
  Collected stalled = Fetch(stall, Get(server.Url("/slow")));
  EXPECT_EQ(stalled.response.failure, Failure::kReceive);
  EXPECT_TRUE(stalled.body.empty());

  // While the server is silent the check is still asked many times a
  // second (libcurl's own progress calls come a few times a second), so
  // that a cancel ends the exchange at once; here it says yes a second
  // after the server took the request.
  entered = false;
  int askedWhileSilent = 0;
  std::chrono::steady_clock::time_point silentSince{};
  Options cancel = Quick();
  cancel.cancelled = [&] {
    if (!entered) return false;
    const auto now = std::chrono::steady_clock::now();
    if (askedWhileSilent++ == 0) silentSince = now;
    return now - silentSince >= std::chrono::milliseconds(1000);
  };
  Collected cancelled = Fetch(cancel, Get(server.Url("/slow")));
  EXPECT_EQ(cancelled.response.failure, Failure::kCancelled);
  EXPECT_GE(askedWhileSilent, 25);

  // A reply that trickles a byte at a time never stalls, but the deadline
  // ends it.
  server->Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
      for (int i = 0; i < 40; ++i) {
        if (!sink.write("x", 1)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      sink.done();
      return true;
    });
  });
  Options deadline = Quick();
  deadline.stallTimeoutMs = 1000;
  deadline.deadlineMs = 1500;
  const auto start = std::chrono::steady_clock::now();
  Collected trickled = Fetch(deadline, Get(server.Url("/trickle")));
  EXPECT_EQ(trickled.response.failure, Failure::kReceive);
  EXPECT_LT(trickled.body.size(), 40u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));

  // A cancel already set sends nothing at all.
  cancel.cancelled = [] { return true; };
  EXPECT_EQ(Fetch(cancel, Get("http://127.0.0.1:1/")).response.failure, Failure::kCancelled);
}

TEST_F(HttpTest, TheSinkMayStopReadingWithoutAFailure) {
  LoopbackServer server;
  server->Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(1 << 20, 'x'), "text/plain");
  });
  ASSERT_GT(server.Start(), 0);
  std::string kept;
  Response r = Send(Quick(), Get(server.Url("/big")), [&kept](std::string_view piece) {
    kept.append(piece.substr(0, 100 - kept.size()));
    return kept.size() < 100;
  });
  EXPECT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(kept, std::string(100, 'x'));
}

TEST_F(HttpTest, TlsIsAcceptedWithItsCaAndRefusedWithout) {
  FW_NEED_TOOL(fw_test::Installed("openssl"), "needs openssl");
  const auto folder = std::string(FW_TEST_BINARY_DIR) + "/tls";
  http_test::TestCertificates certs = http_test::MakeTestCertificates(folder);
  ASSERT_TRUE(certs.Ok()) << certs.error;
  LoopbackServer server(certs.certFile, certs.keyFile);
  server->Get(
      "/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
  ASSERT_GT(server.Start(), 0);
  Options withCa = Quick();
  withCa.caFile = certs.caFile;
  Collected ok = Fetch(withCa, Get(server.Url("/x", "https")));
  ASSERT_TRUE(ok.response.Ok()) << ok.response.error;
  EXPECT_EQ(ok.body, "secure");

  Collected refused = Fetch(Quick(), Get(server.Url("/x", "https")));
  EXPECT_EQ(refused.response.failure, Failure::kConnect);
  EXPECT_TRUE(refused.body.empty());
}

TEST_F(HttpTest, ACertificateForAnotherNameIsRefused) {
  FW_NEED_TOOL(fw_test::Installed("openssl"), "needs openssl");
  http_test::TestCertificates certs =
      http_test::MakeTestCertificates(std::string(FW_TEST_BINARY_DIR) + "/tls-other", "DNS:convert.example");
  ASSERT_TRUE(certs.Ok()) << certs.error;
  LoopbackServer server(certs.certFile, certs.keyFile);
  server->Get(
      "/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
  ASSERT_GT(server.Start(), 0);
  Options withCa = Quick();
  withCa.caFile = certs.caFile;
  Collected refused = Fetch(withCa, Get(server.Url("/x", "https")));
  EXPECT_EQ(refused.response.failure, Failure::kConnect);
  EXPECT_NE(refused.response.error.find("127.0.0.1"), std::string::npos) << refused.response.error;
}

TEST_F(HttpTest, ProxyModes) {
  LoopbackServer proxy;
  std::mutex m;
  std::vector<std::string> targets;
  proxy->Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(m);
    targets.push_back(req.target);
    res.set_content("via proxy", "text/plain");
  });
  ASSERT_GT(proxy.Start(), 0);
  const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
  // The target is a loopback port where nothing listens: only the proxy answers.
  const std::string target = "http://127.0.0.1:" + std::to_string(http_test::ClosedLoopbackPort()) + "/page";

  Options named = Quick();
  named.proxyMode = ProxyMode::kNamed;
  named.proxy = proxyAddress;
  EXPECT_EQ(Fetch(named, Get(target)).body, "via proxy");

  setenv("http_proxy", ("http://" + proxyAddress).c_str(), 1);
  Options environment = Quick();
  environment.proxyMode = ProxyMode::kEnvironment;
  EXPECT_EQ(Fetch(environment, Get(target)).body, "via proxy");
  Collected direct = Fetch(Quick(), Get(target));
  EXPECT_EQ(direct.response.failure, Failure::kConnect);
  unsetenv("http_proxy");

  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(targets, (std::vector<std::string>{target, target}));
}

TEST_F(HttpTest, TheTraceShowsHeadersButNeverBodiesOrCredentials) {
  LoopbackServer server;
  server->Post("/t", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("reply-body-text", "text/plain");
  });
  ASSERT_GT(server.Start(), 0);
  Request r;
  r.method = "POST";
  r.url = "http://someone:pass-in-url@127.0.0.1:" + std::to_string(server.Port()) + "/t";
  r.http10 = true;
  r.headers = {"Authorization: Basic c2VjcmV0LWtleQ=="};
  r.body = "username=ann&password=hunter2";
  setenv("FENWRIGHT_HTTP_TRACE", "1", 1);
  ::testing::internal::CaptureStderr();
  Collected c = Fetch(Quick(), r);
  const std::string trace = ::testing::internal::GetCapturedStderr();
  unsetenv("FENWRIGHT_HTTP_TRACE");
  ASSERT_TRUE(c.response.Ok()) << c.response.error;
  EXPECT_NE(trace.find("http: > POST /t HTTP/1.0"), std::string::npos) << trace;
  EXPECT_NE(trace.find("http: < HTTP/1.1 200"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Authorization: [hidden]"), std::string::npos) << trace;
  for (const char* secret : {"hunter2", "c2VjcmV0LWtleQ", "pass-in-url", "reply-body-text"})
    EXPECT_EQ(trace.find(secret), std::string::npos) << secret << "\n" << trace;
}

}  // namespace

// HTTP and HTTPS exchanges through libcurl, in place of the system's
// internet session, connection and request handles. One call sends one
// request and hands the reply body to the caller piece by piece.
//
// Only http and https are ever spoken, also after a redirect. TLS always
// verifies the peer and its host name, against the system's CA set or the
// CA file the options name. Names under the reserved ".invalid" domain
// never resolve and are refused without asking a name server.
//
// Every exchange is bounded: the connection must be made within the connect
// time-out, an exchange in which no byte moves for the stall time-out ends,
// and so does one that runs past its deadline, however its bytes trickle.
// The cancel check is asked while the exchange runs, every few hundredths
// of a second also while the server is silent, and ends it at once.
//
// With FENWRIGHT_HTTP_TRACE=1 in the environment every exchange is traced
// on standard error: libcurl's notes and the header lines, never a body,
// with credentials in the address and in authorization headers hidden.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::http {

enum class ProxyMode {
  kDirect,       // no proxy, whatever the environment says
  kEnvironment,  // the proxy variables of the environment (http_proxy, no_proxy, ...)
  kNamed,        // the proxy of Options::proxy
};

// What a session is opened with.
struct Options {
  std::string agent;  // User-Agent; empty: none sent
  ProxyMode proxyMode = ProxyMode::kEnvironment;
  std::string proxy;  // kNamed: "host:port" or an address
  int connectTimeoutMs = 30000;
  int stallTimeoutMs = 60000;  // rounded up to whole seconds
  int deadlineMs = 0;          // the whole exchange; 0: only the time-outs above
  std::string caFile;          // empty: the system's CA set
  bool followRedirects = false;
  // Asked while an exchange runs (every 20 ms or sooner, from the calling
  // thread); true ends it.
  std::function<bool()> cancelled;
};

struct Request {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;             // http:// or https:// only
  bool http10 = false;         // speak HTTP/1.0
  // "Name: value" lines; "Name:" with nothing after it removes a header
  // libcurl would add itself (Accept).
  std::vector<std::string> headers;
  std::string_view body;  // POST data; must outlive the call
};

// Where an exchange failed.
enum class Failure {
  kNone,
  kBadUrl,     // not an http or https address, or malformed
  kSetup,      // no request could be made (no memory, bad option)
  kConnect,    // name, connection, proxy or TLS (nothing was sent)
  kSend,       // the request could not be sent
  kNoReply,    // the server closed the connection without answering
  kReceive,    // the reply broke off, was malformed or stalled
  kCancelled,  // the cancel check ended it
};

struct Response {
  Failure failure = Failure::kNone;
  std::string error;  // readable text of the failure
  int status = 0;     // HTTP status code; 0 when none was read
  bool Ok() const { return failure == Failure::kNone; }
};

// Gets the reply body in pieces; returns false to read no further (the
// exchange then still counts as a success).
using BodySink = std::function<bool(std::string_view)>;

// Sends one request and reads the whole reply. Never throws.
Response Send(const Options& options, const Request& request, const BodySink& sink);

// The address of a server given as host text and port: a leading "http://"
// or "https://" is taken off the host (and anything from a "/" on); TLS
// when the text began with "https://" or the port is 443. The path gets a
// leading "/" when it has none; spaces, controls and bytes above 0x7E are
// percent-encoded. Empty when the host holds characters no host name has.
std::optional<std::string> ServerUrl(std::string_view hostText, uint16_t port, std::string_view path);

// True when the text is an http or https address (scheme in any case).
bool IsHttpUrl(std::string_view url);

// The address with spaces, controls and bytes above 0x7E percent-encoded
// (UTF-8 text stays readable to the server as UTF-8).
std::string EncodeUrlBytes(std::string_view url);

}  // namespace platform::http

/*
 * Sends one HTTP request at a time through libcurl and builds the addresses such requests go to.
 * Send checks the method, the address and the cancel check first, then has SetUp load the options
 * into a fresh easy handle and Perform drive it on a private multi handle. While Perform runs,
 * libcurl calls back into WriteCallback and ProgressCallback, which share one Transfer living on
 * Send's stack. Classify then turns libcurl's result code into a Failure. Nothing but libcurl's
 * one-time initialisation is kept between calls.
 */
#include "platform/http/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/base/AsciiCase.h"

namespace platform::http {

namespace {

// Matters only when Options::followRedirects is set; one redirect more ends the transfer with
// CURLE_TOO_MANY_REDIRECTS, which Classify reports as kReceive.
constexpr long kMaxRedirects = 10;
// How long a transfer waits at most before it asks the cancel check again.
constexpr int kCancelCheckMs = 20;

using base::StartsWithNoCase;

// The cast is needed because isalnum is undefined for negative values, which a plain char holds
// for bytes above 0x7F where char is signed.
bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// Takes a bare host only: a colon is allowed just inside brackets, so "[::1]" passes and
// "example.org:81" does not. ServerUrl relies on this, since it appends the port itself.
bool IsValidHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.front() == '[') {  // an IPv6 address
    // "[]" has to be refused here, because all_of over the empty range between the brackets would
    // return true.
    if (host.size() < 3 || host.back() != ']') return false;
    return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
      return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
  }
  return std::all_of(host.begin(), host.end(), IsHostChar);
}

// RFC 6761: names under "invalid" never resolve; no name server is asked.
bool IsReservedInvalidName(std::string host) {
  while (!host.empty() && host.back() == '.') host.pop_back();
  // Trailing dots are gone by now and case is folded, so "Foo.INVALID." compares as "foo.invalid".
  host = base::AsciiLower(std::move(host));
  // ".invalid" is 8 characters long, so the size test asks for at least one character before it.
  // The dot in the suffix keeps "notinvalid" from matching.
  return host == "invalid" || (host.size() > 8 && host.ends_with(".invalid"));
}

// curl_global_init must have run before the first easy handle is made; call_once makes threads
// that arrive together wait until it has finished.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One deleter serves all three handle types below; the pointer's type picks the overload and with
// it the matching libcurl release call.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using UrlHandle = std::unique_ptr<CURLU, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, CurlDeleter>;

// The scheme and host of an address, or false when it is no http(s) address.
bool SplitUrl(const std::string& url, std::string* scheme, std::string* host) {
  UrlHandle u(curl_url());
  // With no flags set libcurl guesses no scheme, so "example.org/x" is refused rather than taken
  // as http.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* part = nullptr;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK) return false;
  *scheme = part;
  // The part is memory allocated by libcurl, so it is copied first and then released with
  // curl_free.
  curl_free(part);
  *scheme = base::AsciiLower(std::move(*scheme));
  // *scheme has already been overwritten at this point, so the outputs mean something only when
  // the result is true.
  if (*scheme != "http" && *scheme != "https") return false;
  if (curl_url_get(u.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK) return false;
  *host = part;
  curl_free(part);
  return true;
}

bool TraceWanted() {
  const char* v = std::getenv("FENWRIGHT_HTTP_TRACE");
  return v && std::string_view(v) == "1";
}

// A header line as the trace shows it: the values of credential headers hidden.
std::string TraceHeaderLine(std::string_view line) {
  // The line is cut right after the colon, so nothing of the value reaches the trace, whatever the
  // case of the name.
  for (std::string_view name : {"authorization:", "proxy-authorization:", "cookie:", "set-cookie:"})
    if (StartsWithNoCase(line, name)) return std::string(line.substr(0, name.size())) + " [hidden]";
  return std::string(line);
}

// An address as the trace shows it: user name and password hidden.
std::string TraceUrl(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t hostEnd = url.find_first_of("/?#", scheme + 3);
  const size_t at = url.rfind('@', hostEnd == std::string::npos ? url.size() : hostEnd);
  if (at == std::string::npos || at < scheme) return url;
  return url.substr(0, scheme + 3) + "[hidden]" + url.substr(at);
}

// The data is not null-terminated and may hold several lines, so it is split by length and each
// line gets its own mark and its own credential check. The text is gathered first and written with
// a single fwrite.
int TraceCallback(CURL*, curl_infotype type, char* data, size_t size, void*) {
  const char* mark = nullptr;
  switch (type) {
    case CURLINFO_TEXT:
      mark = "* ";
      break;
    case CURLINFO_HEADER_OUT:
      mark = "> ";
      break;
    case CURLINFO_HEADER_IN:
      mark = "< ";
      break;
    default:
      return 0;  // bodies and TLS records are never traced
  }
  std::string_view text(data, size);
  std::string out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) out += "http: " + std::string(mark) + TraceHeaderLine(line) + "\n";
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  std::fwrite(out.data(), 1, out.size(), stderr);
  return 0;
}

// Borrows the sink and the cancel check from Send's arguments and owns neither. stoppedBySink is
// the one field written during the transfer; it tells a stop the caller wanted from a real write
// error.
struct Transfer {
  const BodySink* sink = nullptr;
  const std::function<bool()>* cancelled = nullptr;
  bool stoppedBySink = false;
};

// An absent sink discards the body and still reports all bytes as taken. When the sink returns
// false, the error value makes libcurl end with CURLE_WRITE_ERROR, which Send turns into a success
// because stoppedBySink is set.
size_t WriteCallback(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->sink && *t->sink && !(*t->sink)(std::string_view(data, n))) {
    t->stoppedBySink = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

// A second way to cancel beside the check in Perform: a nonzero result ends the transfer with
// CURLE_ABORTED_BY_CALLBACK, which Classify maps to kCancelled.
int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return (t->cancelled && *t->cancelled && (*t->cancelled)()) ? 1 : 0;
}

// Several codes can arise before or after a connection exists, so status and connected decide
// between kConnect and kReceive for them.
Failure Classify(CURLcode code, long status, long connected) {
  switch (code) {
    case CURLE_OK:
      return Failure::kNone;
    case CURLE_ABORTED_BY_CALLBACK:
      return Failure::kCancelled;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      // Once a server has been reached, a bad address can no longer be the caller's own, so it
      // counts as a fault in the reply, such as a redirect to another scheme.
      return status == 0 && connected == 0 ? Failure::kBadUrl : Failure::kReceive;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_FAILED_INIT:
    case CURLE_NOT_BUILT_IN:
      return Failure::kSetup;
    case CURLE_GOT_NOTHING:
      return Failure::kNoReply;
    case CURLE_SEND_ERROR:
      return Failure::kSend;
    case CURLE_OPERATION_TIMEDOUT:
      // The same code covers the connect time-out, the stall limit and the deadline; only
      // connected tells them apart.
      return connected ? Failure::kReceive : Failure::kConnect;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PROXY:
    case CURLE_LOGIN_DENIED:
      return Failure::kConnect;
    case CURLE_TOO_MANY_REDIRECTS:
      return Failure::kReceive;
    default:
      return connected ? Failure::kReceive : Failure::kConnect;
  }
}

// Leaves the status at 0, so a cancelled exchange reports none even if its header had been read.
Response Fail(Failure failure, std::string error) {
  Response r;
  r.failure = failure;
  r.error = std::move(error);
  return r;
}

// libcurl copies the string options but keeps plain pointers to the header list, the POST body,
// the error buffer and the Transfer, so these must stay alive until Perform returns. The time-outs
// have floors because 0 would select libcurl's default connect limit or switch the stall check
// off. Stall times round up: 1500 ms gives (1500 + 999) / 1000 = 2 seconds.
bool SetUp(CURL* c, const Options& o, const Request& r, curl_slist* headers, Transfer* t, char* errorText) {
  bool ok = true;
  // Remembers a failure but does not stop: later options are still set, and SetUp returns false at
  // the end.
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText));
  set(curl_easy_setopt(c, CURLOPT_URL, r.url.c_str()));
  set(curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
  // A cancel while a name is being looked up does not wait for the lookup
  // to end; its thread ends by itself.
  set(curl_easy_setopt(c, CURLOPT_QUICK_EXIT, 1L));
  set(curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, o.followRedirects ? 1L : 0L));
  set(curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects));
  set(curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L));
  if (!o.caFile.empty()) set(curl_easy_setopt(c, CURLOPT_CAINFO, o.caFile.c_str()));
  set(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, o.connectTimeoutMs))));
  set(curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L));
  set(curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME,
                       static_cast<long>(std::max(1, (o.stallTimeoutMs + 999) / 1000))));
  if (o.deadlineMs > 0) set(curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(o.deadlineMs)));
  if (!o.agent.empty()) set(curl_easy_setopt(c, CURLOPT_USERAGENT, o.agent.c_str()));
  // kEnvironment matches neither branch, which leaves libcurl to read the proxy variables itself.
  if (o.proxyMode == ProxyMode::kDirect) {
    set(curl_easy_setopt(c, CURLOPT_PROXY, ""));
  } else if (o.proxyMode == ProxyMode::kNamed) {
    set(curl_easy_setopt(c, CURLOPT_PROXY, o.proxy.c_str()));
    set(curl_easy_setopt(c, CURLOPT_NOPROXY, ""));
  }
  set(curl_easy_setopt(c, CURLOPT_HTTP_VERSION, r.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
  // The size is given explicitly because the body is a string_view, which may contain zero bytes
  // and need not end in one.
  if (r.method == "POST") {
    set(curl_easy_setopt(c, CURLOPT_POST, 1L));
    // Never a null pointer: libcurl would then read the body from standard input.
    set(curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.body.empty() ? "" : r.body.data()));
    set(curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size())));
  } else {
    set(curl_easy_setopt(c, CURLOPT_HTTPGET, 1L));
  }
  if (headers) set(curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers));
  set(curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteCallback));
  set(curl_easy_setopt(c, CURLOPT_WRITEDATA, t));
  set(curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L));
  set(curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ProgressCallback));
  set(curl_easy_setopt(c, CURLOPT_XFERINFODATA, t));
  // VERBOSE without the callback would let libcurl print its own trace, past the hiding done in
  // TraceCallback.
  if (TraceWanted()) {
    set(curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, TraceCallback));
    set(curl_easy_setopt(c, CURLOPT_VERBOSE, 1L));
  }
  return ok;
}

struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// Runs the transfer, asking the cancel check between short waits, so that
// a cancel ends it at once however long the server stays silent (libcurl's
// own progress calls come only once a second then). *cancelled is set when
// the check ended it.
CURLcode Perform(CURL* c, const std::function<bool()>& check, bool* cancelled) {
  // The multi handle holds the connection pool, so connections are closed with it and none is
  // reused by a later call.
  MultiHandle multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode code = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    // Tested before the cancel check, so a transfer that has just finished keeps its result.
    // CURLE_RECV_ERROR stands only if no completion message turns up for this handle.
    if (running == 0) {
      int queued = 0;
      code = CURLE_RECV_ERROR;
      while (CURLMsg* m = curl_multi_info_read(multi.get(), &queued))
        if (m->msg == CURLMSG_DONE && m->easy_handle == c) code = m->data.result;
      break;
    }
    if (check && check()) {
      *cancelled = true;
      // code is still CURLE_OK here, so the caller must look at *cancelled before it trusts the
      // returned code.
      break;
    }
    // Returns early when a socket has something to do, so the wait limits how late a cancel is
    // noticed without slowing the data.
    if (curl_multi_poll(multi.get(), nullptr, 0, kCancelCheckMs, nullptr) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
  }
  // Every way out of the loop comes through here, so the easy handle is detached before the multi
  // handle is cleaned up.
  curl_multi_remove_handle(multi.get(), c);
  return code;
}

}  // namespace

Response Send(const Options& options, const Request& request, const BodySink& sink) {
  try {
    // The comparison is exact, so "get" is refused too.
    if (request.method != "GET" && request.method != "POST")
      return Fail(Failure::kSetup, "Unsupported request method " + request.method + ".");
    std::string scheme, host;
    if (!SplitUrl(request.url, &scheme, &host))
      return Fail(Failure::kBadUrl, "Only http and https addresses are supported.");
    if (IsReservedInvalidName(host)) return Fail(Failure::kConnect, "Could not resolve host: " + host);
    if (options.cancelled && options.cancelled()) return Fail(Failure::kCancelled, "Cancelled.");
    GlobalInit();
    CurlHandle c(curl_easy_init());
    if (!c) return Fail(Failure::kSetup, "The request could not be made.");
    HeaderList headers;
    for (const std::string& h : request.headers) {
      curl_slist* grown = curl_slist_append(headers.get(), h.c_str());
      if (!grown) return Fail(Failure::kSetup, "The request could not be made.");
      // curl_slist_append returns the head of the list, the same pointer as before once the list
      // is not empty. Without the release, reset would free the list it is about to hold. On
      // failure the old list is untouched and still owned.
      headers.release();
      headers.reset(grown);
    }
    Transfer t{&sink, &options.cancelled};
    // Zeroed so that an empty text shows libcurl wrote no message; the error then falls back to
    // curl_easy_strerror.
    char errorText[CURL_ERROR_SIZE] = {};
    if (!SetUp(c.get(), options, request, headers.get(), &t, errorText))
      return Fail(Failure::kSetup, "The request could not be made.");
    if (TraceWanted())
      std::fprintf(stderr, "http: %s %s\n", request.method.c_str(), TraceUrl(request.url).c_str());
    bool cancelled = false;
    const CURLcode code = Perform(c.get(), options.cancelled, &cancelled);
    if (cancelled) return Fail(Failure::kCancelled, "Cancelled.");
    Response r;
    long status = 0, connected = 0;
    curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &status);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(c.get(), CURLINFO_CONNECT_TIME_T, &connectTime);
    // The connect time stays 0 when no connection was made; a status line proves one as well.
    connected = connectTime > 0 || status > 0;
    r.status = static_cast<int>(status);
    // Must come before Classify, which would report the sink's stop as a failure. The status is
    // already filled in.
    if (code == CURLE_WRITE_ERROR && t.stoppedBySink) return r;
    r.failure = Classify(code, status, connected);
    if (r.failure != Failure::kNone) r.error = errorText[0] ? errorText : curl_easy_strerror(code);
    return r;
  } catch (...) {
    return Fail(Failure::kSetup, "The request could not be made.");
  }
}

// A "%" passes unchanged, so text that is already encoded is not encoded twice. A space becomes
// "%20", and the UTF-8 bytes C3 A9 become "%C3%A9". The unsigned cast keeps the index into kHex
// between 0 and 15.
std::string EncodeUrlBytes(std::string_view url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (char ch : url) {
    const auto b = static_cast<unsigned char>(ch);
    if (b <= 0x20 || b >= 0x7F) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

std::optional<std::string> ServerUrl(std::string_view hostText, uint16_t port, std::string_view path) {
  bool tls = port == 443;
  if (StartsWithNoCase(hostText, "https://")) {
    tls = true;
    hostText.remove_prefix(8);
  } else if (StartsWithNoCase(hostText, "http://")) {
    hostText.remove_prefix(7);
  }
  // Without a "/", find returns npos and the whole text is kept.
  hostText = hostText.substr(0, hostText.find('/'));
  if (!IsValidHost(hostText) || port == 0) return std::nullopt;
  std::string url = tls ? "https://" : "http://";
  url += hostText;
  url += ':' + std::to_string(port);
  if (path.empty() || path.front() != '/') url += '/';
  url += EncodeUrlBytes(path);
  return url;
}

bool IsHttpUrl(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

}  // namespace platform::http

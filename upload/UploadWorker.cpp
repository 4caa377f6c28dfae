/*
 * Drives one upload on the worker thread: it checks the account and the fields, opens the upload
 * with a start request, encodes the file and posts it part by part. Run takes these steps in order
 * and stops at the first status other than 0. Failures and the final result pass through
 * ReportUploadResult, which settles the session's status and tells the dialog by posted messages.
 * Once the parts are through, the session's reply decides: a leading '/' makes the upload a
 * success.
 */
#include "upload/UploadWorker.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/http/Http.h"
#include "platform/ui/MessageBox.h"
#include "shared/TextConversion.h"
#include "upload/CStatViewDlg.h"
#include "upload/HttpSettings.h"
#include "upload/UploadBodies.h"
#include "upload/UploadSeams.h"

namespace http = platform::http;
using platform::ui::kMbIconHand;
using platform::ui::kMbOk;

namespace {

constexpr char kAgent[] = "Vandrelite Fenwright Plugin";
constexpr int kStartAttempts = 3;
constexpr int kPartRetries = 3;         // a refused part is sent again this often
constexpr size_t kReplyLimit = 2047;    // bytes of a reply body that are kept
constexpr size_t kCodeTextLimit = 255;  // characters of a status-12 code text
constexpr int kFileChecks = 10;

// Widens char by char without a code page, which holds for ASCII alone; reply and code texts go
// through AnsiToWide instead.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// The notice of a status other than 0, 11 and the closing ones.
std::u16string StatusNotice(int status, const std::string& code) {
  switch (status) {
    case kUploadNoSession:
    case kUploadNoConnection:
      return u"Communication error occurred. Please check your Internet connection.";
    case kUploadBadFile:
      return code.empty() ? u"Error preparing file." : u"Error preparing file. Code: " + AnsiToWide(code);
    case kUploadPartRefused:
      return u"No response from server. Please check your Internet connection.";
    case kUploadEncodeFailed:
      return u"File preparation failed.";
    case kUploadNoPassword:
      return u"No server password is set. Enter it on the Server tab of Options.";
    case kUploadNoAnswer:
      return u"The server did not answer the upload request.";
    default:
      return u"Unknown error occurred.";
  }
}

struct CodedNotice {
  std::u16string text;  // empty: none
  uint32_t style = kMbOk | kMbIconHand;
  bool evenWhenCancelled = true;
};

// What a reply that is no path on the server tells the user.
CodedNotice ReplyNotice(const std::string& reply) {
  if (reply == "500") return {u"Internal server error. Please contact server administrator."};
  // An empty text posts no notice, yet the upload still ends with status 11.
  if (reply == "600" || reply == "404") return {};
  if (reply == "601") return {u"Invalid username and/or password."};
  if (reply == "602") return {u"No file provided."};
  if (reply == "603") return {u"Maximum file size exceeded."};
  if (reply == "604") return {u"You have exceeded maximum number of simultaneous conversions.", kMbOk};
  if (reply == "605" || reply == "405") return {u"Server busy. Please try again later."};
  if (reply.empty()) return {u"Unknown error occurred.", kMbOk | kMbIconHand, false};
  return {u"Unknown error occurred. Error code " + AnsiToWide(reply) + u".", kMbOk | kMbIconHand, false};
}

// The code text of a file that cannot be read.
std::string UnreadableCode(int error, const std::string& file) {
  // ENOENT gives "-1, " and the file's name, EACCES gives "-2", and another error such as 5 gives
  // "-3, 5". The cut at 255 can take the end off a long name.
  std::string code;
  if (error == ENOENT) {
    code = "-1, " + file;
  } else if (error == EACCES) {
    code = "-2";
  } else {
    code = "-3, " + std::to_string(error);
  }
  return code.substr(0, kCodeTextLimit);
}

class Upload {
public:
  // Keeps references to the dialog and its session, so both must outlive Run. Run fills options_
  // and url_ before the first Post.
  Upload(CStatViewDlg& dialog) : d_(dialog), s_(dialog.Session()) {}
  int Run();

private:
  int Report(int status, const std::string& code = "", const std::u16string& message = u"") {
    return ReportUploadResult(d_, status, code, message);
  }
  bool Cancelled() const { return s_.cancel; }
  void Wait(int ms) { UploadWait(ms, s_.cancel); }
  http::Response Post(const std::string& body, size_t keep, std::string* reply);
  int StartUpload();  // 0 when the server opened the upload
  int PrepareFile();
  int SendParts();

  CStatViewDlg& d_;
  UploadSession& s_;
  http::Options options_;
  std::string url_;
};

http::Response Upload::Post(const std::string& body, size_t keep, std::string* reply) {
  http::Request request;
  request.method = "POST";
  request.url = url_;
  request.http10 = true;
  request.headers = {std::string(kUploadContentType), "Accept:"};
  request.body = body;
  // Keeps at most keep bytes and returns false once it wants no more: at the first piece when
  // reply is null, or, with keep at 2047, after cutting a 3000-byte piece to 2047.
  return http::Send(options_, request, [keep, reply](std::string_view piece) {
    if (!reply || reply->size() >= keep) return false;
    reply->append(piece.substr(0, keep - reply->size()));
    return reply->size() < keep;
  });
}

int Upload::Run() {
  Wait(1000);
  s_.finished = false;
  d_.PostUploadMessage(UM_UPLOAD_ENABLE_ABORT);
  // Nothing reaches the server without an account, or with a field that
  // would break the body's structure.
  if (s_.userName.empty() || s_.password.empty()) return Report(kUploadNoPassword);
  if (std::optional<std::string> field = FieldHoldingBoundary(s_))
    return Report(
        kUploadBadFile, "",
        u"The upload cannot be sent: the " + Ascii(*field) +
            u" holds the text that separates the fields of an upload. Please change it and try again.");
  if (!UploadProxyOptions(s_.proxy, &options_)) return Report(kUploadNoSession);
  ApplyHttpSettings(&options_);
  options_.agent = kAgent;
  // Lets Send ask for the cancel flag during a request; its kCancelled then becomes status 10.
  options_.cancelled = [this] { return Cancelled(); };
  std::optional<std::string> url = http::ServerUrl(s_.server, s_.port, s_.path);
  if (!url) return Report(kUploadNoConnection);
  url_ = *url;
  // ReportUploadResult judges success by this text, so one left from before must not stay.
  s_.reply.clear();
  s_.status = kUploadOk;
  if (Cancelled()) return Report(kUploadCancelled);
  d_.PostUploadMessage(UM_UPLOAD_CONNECTING);
  if (int status = StartUpload(); status != kUploadOk) return status;
  if (Cancelled()) return Report(kUploadCancelled);
  d_.PostUploadMessage(UM_UPLOAD_PREPARING);
  if (int status = PrepareFile(); status != kUploadOk) return status;
  return SendParts();
}

// The start request, up to three attempts; a failed attempt gets a longer
// identifier for the next one.
int Upload::StartUpload() {
  // An answer with a status code ends the loop; the failures without one are tried again after a
  // second, whatever their kind. The identifier grows before the body is rebuilt, so a first one
  // of 20 digits is followed by 40 and then 60.
  for (int attempt = 1;; ++attempt) {
    s_.body = BuildStartRequestBody(s_);
    const http::Response r = Post(s_.body, 0, nullptr);  // the body of the answer is not read
    int failure = kUploadOk;
    switch (r.failure) {
      case http::Failure::kNone:
        break;
      case http::Failure::kCancelled:
        return Report(kUploadCancelled);
      case http::Failure::kBadUrl:
      case http::Failure::kSetup:
        failure = kUploadNoRequest;
        break;
      case http::Failure::kConnect:
      case http::Failure::kSend:
        failure = kUploadSendFailed;
        break;
      case http::Failure::kNoReply:
        failure = kUploadNoAnswer;
        break;
      case http::Failure::kReceive:
        // An answer that broke off after its status line still counts, since just the code is
        // wanted here.
        failure = r.status == 0 ? kUploadNoStatusCode : kUploadOk;
        break;
    }
    if (failure == kUploadOk) {
      if (Cancelled()) return Report(kUploadCancelled);
      s_.reply = std::to_string(r.status);
      // The reply is now a number such as "500", which has no leading '/', so Report turns the 0
      // into 11 and Run stops.
      if (r.status != 200) return Report(kUploadOk);  // the server's code decides
      return kUploadOk;
    }
    // Asked before the failure is reported, so that an abort during a failing attempt ends as 10
    // and not as a broken transfer.
    if (Cancelled()) return Report(kUploadCancelled);
    if (attempt == kStartAttempts) return Report(failure);
    s_.ExtendRandomId();
    Wait(1000);
  }
}

int Upload::PrepareFile() {
  int error = 0;
  // Gives the file time to become readable: ten checks with nine pauses of 500 ms, about 4.5
  // seconds. errno is taken right after access, before another call can change it.
  for (int check = 1; check <= kFileChecks; ++check) {
    error = access(s_.localPath.c_str(), R_OK) == 0 ? 0 : errno;
    if (error == 0) break;
    if (check < kFileChecks) Wait(500);
  }
  if (error != 0) return Report(kUploadBadFile, UnreadableCode(error, s_.localFile));
  const int64_t size = MeasureFileSize(s_.localPath);
  // An unopened file, an empty one and one whose end cannot be found share the code "-4".
  if (size <= 0) return Report(kUploadBadFile, "-4");
  // Stands in the session during the encoding; both returns below replace it.
  s_.status = kUploadCancelled;
  s_.base64 = Base64EncodeFile(s_.localPath);
  if (s_.base64.empty()) return Report(kUploadEncodeFailed);
  s_.status = kUploadOk;
  return kUploadOk;
}

// Sends the Base64 text in slices, moving i on just when a part is accepted. 1,000,000 characters
// make parts of 403,200, 403,200 and 193,600, the last of them sent by BuildLastPartBody. After a
// refusal i stays, so the same slice is built and sent again.
int Upload::SendParts() {
  const size_t parts = UploadPartCount(s_.base64.size());
  d_.PostUploadMessage(UM_UPLOAD_STARTED);
  s_.finished = false;
  int retries = 0;
  const std::string_view text = s_.base64;
  for (size_t i = 0; i < parts;) {
    if (Cancelled()) return Report(kUploadCancelled);
    const std::string_view slice = text.substr(i * kUploadPartChars, kUploadPartChars);
    if (i + 1 == parts) {
      s_.body = BuildLastPartBody(s_, slice);
      d_.PostUploadMessage(UM_UPLOAD_FINISHING);
    } else {
      s_.body = BuildPartBody(s_, i + 1, slice);
    }
    std::string reply;
    const http::Response r = Post(s_.body, kReplyLimit, &reply);
    switch (r.failure) {
      case http::Failure::kNone:
      case http::Failure::kNoReply:
        break;  // no status: the part was not accepted
      case http::Failure::kCancelled:
        return Report(kUploadCancelled);
      case http::Failure::kBadUrl:
      case http::Failure::kSetup:
        return Report(kUploadNoRequest);
      case http::Failure::kConnect:
      case http::Failure::kSend:
        return Report(kUploadSendFailed);
      case http::Failure::kReceive:
        if (r.status == 0) return Report(kUploadNoStatusCode);
        // A 200 whose body broke off leaves no whole reply to go by; with another code the part is
        // refused anyway and goes to the retry below.
        if (r.status == 200) return Report(kUploadNoReplyBody);
        break;
    }
    if (Cancelled()) return Report(kUploadCancelled);
    if (r.status != 200) {
      // retries starts at 0 for each part, so a part is sent four times at most before status 13.
      if (retries == kPartRetries) return Report(kUploadPartRefused);
      d_.PostUploadMessage(UM_UPLOAD_PART_RETRY, ++retries);
      Wait(2000);
      continue;
    }
    d_.PostUploadMessage(UM_UPLOAD_BYTES, static_cast<int64_t>(i * kUploadPartChars));
    // i is still the zero-based index of the part just accepted: the second of 4 parts posts
    // 403200 bytes and 25 percent.
    d_.PostUploadMessage(UM_UPLOAD_PROGRESS, static_cast<int64_t>(i * 100 / parts));
    retries = 0;
    ++i;
    // Each accepted part replaces the reply, so the last part's answer is the one that decides the
    // result.
    s_.reply = std::move(reply);
    if (Cancelled()) return Report(kUploadCancelled);
  }
  return Report(kUploadOk);
}

}  // namespace

int UploadThreadProc(CStatViewDlg* dialog) {
  try {
    return Upload(*dialog).Run();
  } catch (...) {
    // An exception from a step ends here as status 9, which becomes 14 and closes the dialog.
    return ReportUploadResult(*dialog, kUploadTransferFailed);
  }
}

int ReportUploadResult(CStatViewDlg& d, int status, const std::string& code, const std::u16string& message) {
  UploadSession& s = d.Session();
  // Statuses other than 0 overwrite the session's; a 0 leaves it to be judged by the switch.
  if (status != kUploadOk) s.status = status;
  switch (s.status) {
    case kUploadNoRequest:
    case kUploadSendFailed:
    case kUploadNoStatusCode:
    case kUploadNoReplyBody:
    case kUploadTransferFailed:
      s.status = kUploadBrokenOff;
      d.PostUploadMessage(UM_UPLOAD_CLOSE);
      // Leaves before the messages at the end, so "close" is posted once and without a notice.
      return s.status;
    case kUploadCancelled:
      d.PostUploadMessage(UM_UPLOAD_CLOSE);
      return s.status;
    case kUploadOk:
    case kUploadRefused: {
      // A reply such as "/out/a" ends as 0, while "603" or an empty reply ends as 11, even after
      // parts that were all answered with 200.
      if (!s.reply.empty() && s.reply.front() == '/') {
        s.status = kUploadOk;
        break;
      }
      s.status = kUploadRefused;
      CodedNotice notice = ReplyNotice(s.reply);
      if (!notice.text.empty()) d.PostNotice(notice.text, notice.style, notice.evenWhenCancelled);
      break;
    }
    default:
      d.PostNotice(message.empty() ? StatusNotice(s.status, code) : message, kMbOk | kMbIconHand, false);
      s.finished = true;
      break;
  }
  // After Abort the dialog waits for "close", whatever the upload came to.
  if (s.cancel) {
    d.PostUploadMessage(UM_UPLOAD_CLOSE);
  } else {
    d.PostUploadMessage(s.status == kUploadOk ? UM_UPLOAD_DONE : UM_UPLOAD_FAILED);
  }
  return s.status;
}

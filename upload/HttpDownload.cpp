/*
 * Fetches a body into a file, or only tests that a server answers, with the same agent, time-outs
 * and deadline for both. DownloadToFile streams each piece through a size check into a PartFile
 * and commits it after every failure test has passed. TouchHost hands its request to the window's
 * Run, so the request runs on the worker while the caller waits in the modal loop.
 */
#include "upload/HttpDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/http/Http.h"
#include "upload/DHostCheckDialog.h"
#include "upload/HttpSettings.h"

namespace http = platform::http;

namespace {

constexpr char kAgent[] = "Vandrelite Fenwright";
// The host check reads this much of an answer at most: any answer will do,
// and an endless one ends the check as soon as this much has come.
constexpr size_t kTouchReadLimit = 64 * 1024;

// The file a download writes: made beside the target on the first byte,
// put in the target's place by Commit, removed otherwise.
class PartFile {
public:
  explicit PartFile(std::string target) : target_(std::move(target)) {}
  ~PartFile() {
    if (fd_ >= 0) close(fd_);
    // A name still held here means that no Commit succeeded, so the partial file goes.
    if (!temp_.empty()) unlink(temp_.c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool Write(std::string_view bytes) {
    if (fd_ < 0 && !Open()) return false;
    while (!bytes.empty()) {
      const ssize_t n = write(fd_, bytes.data(), bytes.size());
      // A write interrupted by a signal is repeated; a short write goes on with the rest.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  bool Commit() {
    // An empty body never calls Write, so the file is made here and the target becomes an empty
    // file.
    if (fd_ < 0 && !Open()) return false;
    const bool closed = close(fd_) == 0;
    // Cleared even when close failed, so that the destructor does not close the descriptor a
    // second time.
    fd_ = -1;
    if (!closed || std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    // The temporary name no longer exists after the rename; clearing it keeps the destructor from
    // unlinking it.
    temp_.clear();
    return true;
  }

private:
  bool Open() {
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      // For target "a.ppt" and process 71 the first name is "a.ppt.part71-0", then "-1", up to
      // "-99" while names are taken. Being in the target's directory keeps the rename within one
      // file system.
      temp_ = target_ + ".part" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    // After a failed open the name may belong to a file that was there before; forgetting it keeps
    // the destructor from deleting that file.
    if (fd_ < 0) temp_.clear();
    return fd_ >= 0;
  }

  std::string target_;
  std::string temp_;
  int fd_ = -1;
};

// Downloads and host checks end by their deadline, however slowly a server
// answers.
http::Options ServiceOptions() {
  http::Options options;
  options.agent = kAgent;
  options.proxyMode = http::ProxyMode::kEnvironment;  // the system's settings
  ApplyHttpSettings(&options);
  options.deadlineMs = DownloadDeadlineMs();
  return options;
}

}  // namespace

int DownloadToFile(const std::string& url, const std::string& path, std::string* error,
                   const std::function<bool()>& cancelled, const std::function<void(uint64_t)>& received) {
  if (!http::IsHttpUrl(url)) {
    *error = "Only http and https addresses can be downloaded.";
    return kDownloadFailed;
  }
  http::Options options = ServiceOptions();
  options.followRedirects = true;
  options.cancelled = cancelled;
  http::Request request;
  request.url = http::EncodeUrlBytes(url);
  PartFile file(path);
  bool written = true;
  const uint64_t limit = DownloadLimitBytes();
  uint64_t count = 0;
  const http::Response r = http::Send(options, request, [&](std::string_view piece) {
    count += piece.size();
    // Tested before writing, so the piece that crosses the limit never reaches the disk.
    if (count > limit) return false;
    written = file.Write(piece);
    if (received) received(count);
    return written;
  });
  if (r.failure == http::Failure::kCancelled) {
    *error = "The download was cancelled.";
    return kDownloadCancelled;
  }
  // The limit and write tests come before the response's own error, so that a transfer ended by
  // the callback reports its real reason.
  if (count > limit) {
    *error = "The download is larger than " + std::to_string(limit >> 20) + " MB: " + url;
    return kDownloadFailed;
  }
  if (!written) {
    *error = "The file could not be written: " + path;
    return kDownloadFailed;
  }
  if (!r.Ok()) {
    *error = r.error;
    return kDownloadFailed;
  }
  // The error page's body is already in the temporary file; returning without Commit discards it.
  if (r.status >= 400) {
    *error = "HTTP status " + std::to_string(r.status);
    return kDownloadFailed;
  }
  if (!file.Commit()) {
    *error = "The file could not be written: " + path;
    return kDownloadFailed;
  }
  return kDownloadOk;
}

int TouchHost(const std::string& host, uint16_t port, const std::string& path, DHostCheckDialog& window) {
  const std::optional<std::string> url = http::ServerUrl(host, port, path);
  if (!url) return 1;
  return window.Run([&url](const std::function<bool()>& cancelled) {
    http::Options options = ServiceOptions();
    options.cancelled = cancelled;
    http::Request request;
    request.url = *url;
    size_t read = 0;
    const http::Response r = http::Send(options, request, [&read](std::string_view piece) {
      read += piece.size();
      return read < kTouchReadLimit;
    });
    if (r.Ok() && r.status > 0) return 0;
    return cancelled() ? 2 : 1;
  });
}

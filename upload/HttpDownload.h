// The library's small HTTP services: a download of an address into a file
// and the check that a server answers. Both run on the thread that calls
// them and end by their deadline; the exports run them on the worker
// thread of their dialogs, which can cancel them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class DHostCheckDialog;

inline constexpr int kDownloadOk = 0;
inline constexpr int kDownloadFailed = 1;
inline constexpr int kDownloadCancelled = 2;  // httpDownload2's kHttpDownloadCancelled

// Downloads an http or https address (UTF-8, redirects followed) into the
// file. The body goes to a new file beside the target, which takes the
// target's place only when the whole body has arrived; a failed or broken
// download leaves no file of its own and the target as it was. A status of
// 400 or more is a failure ("HTTP status 404"). kDownloadOk on success,
// else kDownloadFailed, or kDownloadCancelled when `cancelled` said so,
// with the reason in *error (UTF-8). `received` is told the bytes that have
// arrived so far.
int DownloadToFile(const std::string& url, const std::string& path, std::string* error,
                   const std::function<bool()>& cancelled = {},
                   const std::function<void(uint64_t)>& received = {});

// 0 when the server at host and port (the upload's rules for the host text)
// answers a GET of the path with any status (of the body at most 64 KB is
// read), 1 when no answer came or the check was cancelled. The check runs
// in the window, modally, on its worker thread.
int TouchHost(const std::string& host, uint16_t port, const std::string& path, DHostCheckDialog& window);

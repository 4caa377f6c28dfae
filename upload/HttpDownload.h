// The library's small HTTP services: a download of an address into a file
// and the check that a server answers. Both run on the caller's thread.
#pragma once

#include <cstdint>
#include <string>

class DHostCheckDialog;

// Downloads an http or https address (UTF-8, redirects followed) into the
// file. The body goes to a new file beside the target, which takes the
// target's place only when the whole body has arrived; a failed or broken
// download leaves no file of its own and the target as it was. A status of
// 400 or more is a failure ("HTTP status 404"). 0 on success, else 1 with
// the reason in *error (UTF-8).
int DownloadToFile(const std::string& url, const std::string& path, std::string* error);

// 0 when the server at host and port (the upload's rules for the host text)
// answers a GET of the path with any status, 1 when no answer came. The
// window is shown meanwhile and closed afterwards.
int TouchHost(const std::string& host, uint16_t port, const std::string& path, DHostCheckDialog& window);

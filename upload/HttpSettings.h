// How the upload library's requests are set up: the proxy the caller names
// and the time-outs and CA file of the settings (under "AddIn"):
//   HttpConnectTimeout  seconds a connection may take (default 30)
//   HttpStallTimeout    seconds an exchange may stand still (default 60)
//   HttpCaFile          CA certificates (PEM) that https servers are checked
//                       against; empty: the system's CA set
//   HttpDownloadDeadline  seconds a download or host check may take in all
//                         (default 60)
//   HttpDownloadLimitMB   megabytes a download may bring (default 256)
#pragma once

#include <cstdint>
#include <string>

#include "platform/http/Http.h"

inline constexpr int kDefaultConnectTimeoutSeconds = 30;
inline constexpr int kDefaultStallTimeoutSeconds = 60;
inline constexpr int kDefaultDownloadDeadlineSeconds = 60;
inline constexpr int kDefaultDownloadLimitMegabytes = 256;

// Empty or "BYPASS": no proxy; "AUTO": the environment's; anything else
// names the proxy. False when the text cannot name one.
bool UploadProxyOptions(const std::string& proxyText, platform::http::Options* options);

// Time-outs and CA file from the settings.
void ApplyHttpSettings(platform::http::Options* options);
// The deadline of downloads and host checks, in milliseconds, and the most
// bytes a download may bring, from the settings.
int DownloadDeadlineMs();
uint64_t DownloadLimitBytes();

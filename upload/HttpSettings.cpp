/*
 * Turns setting texts and the caller's proxy text into request options. Each number passes through
 * WholeSetting, which replaces unusable text with the default, so callers get values within fixed
 * bounds and need no checks of their own.
 */
#include "upload/HttpSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "shared/Settings.h"
#include "shared/TextConversion.h"

namespace {

// Keeps the conversion to milliseconds within an int: 3600 * 1000 = 3,600,000.
constexpr int kMaxTimeoutSeconds = 3600;

constexpr int kMaxDownloadMegabytes = 64 * 1024;

// A whole number from 1 to most, else the default.
int WholeSetting(const std::u16string& name, int defaultValue, int most) {
  const std::string text = WideToUtf8(ReadAddInSetting(name));
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: "90" gives 90, while "90s", " 90", "0" and an empty text give
  // the default.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > most)
    return defaultValue;
  return value;
}

// A whole number of seconds from 1 to an hour, else the default.
int SecondsSetting(const std::u16string& name, int defaultSeconds) {
  return WholeSetting(name, defaultSeconds, kMaxTimeoutSeconds);
}

}  // namespace

bool UploadProxyOptions(const std::string& proxyText, platform::http::Options* options) {
  using platform::http::ProxyMode;
  if (proxyText.empty() || proxyText == "BYPASS") {
    options->proxyMode = ProxyMode::kDirect;
  } else if (proxyText == "AUTO") {
    options->proxyMode = ProxyMode::kEnvironment;
  } else {
    // Spaces and control characters are refused before the options are touched. The cast is needed
    // because isgraph is undefined for negative char values.
    const bool usable = std::all_of(proxyText.begin(), proxyText.end(),
                                    [](char c) { return std::isgraph(static_cast<unsigned char>(c)) != 0; });
    if (!usable) return false;
    options->proxyMode = ProxyMode::kNamed;
    options->proxy = proxyText;
  }
  return true;
}

void ApplyHttpSettings(platform::http::Options* options) {
  options->connectTimeoutMs = SecondsSetting(u"HttpConnectTimeout", kDefaultConnectTimeoutSeconds) * 1000;
  options->stallTimeoutMs = SecondsSetting(u"HttpStallTimeout", kDefaultStallTimeoutSeconds) * 1000;
  options->caFile = WideToUtf8(ReadAddInSetting(u"HttpCaFile"));
}

int DownloadDeadlineMs() { return SecondsSetting(u"HttpDownloadDeadline", kDefaultDownloadDeadlineSeconds) * 1000; }

uint64_t DownloadLimitBytes() {
  // Widened before the shift: 65,536 MB is 2 to the power of 36 bytes, too much for 32 bits.
  return uint64_t(WholeSetting(u"HttpDownloadLimitMB", kDefaultDownloadLimitMegabytes, kMaxDownloadMegabytes))
         << 20;
}

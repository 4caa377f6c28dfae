/*
 * Prepares what a converter run is started with. FormatConverterParameters checks and joins the
 * fields, MakeRunKeyNow supplies a key, and EncipherConverterParameters turns the text into hex
 * under that key. ConverterConfigFolder finds a folder fit for the configuration field.
 */
#include "shared/ConverterParameters.h"

#include <atomic>
#include <cstdio>
#include <ctime>

#include "shared/AppHelpers.h"
#include "shared/BlowfishCipher.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

namespace {

// Why the path cannot be carried by the parameter text; empty when it can.
std::string Untravelable(const char* what, const std::u16string& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    char16_t c = path[i];
    if (c == u'\\')
      return std::string(what) + " holds a \"\\\", which the converter would read as a separator";
    if (c < 0x20 || c == 0x7F) return std::string(what) + " holds a control character";
    bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    // A valid pair such as D83D DE00 is stepped over as a whole; either half alone is refused.
    if (high && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF)
      ++i;
    else if (high || low)
      return std::string(what) + " holds a broken surrogate pair";
  }
  return {};
}

// Paths travel with "\" so that a "/" inside them cannot split a field.
std::u16string Backslashed(std::u16string path) {
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

}  // namespace

std::string FormatConverterParameters(const ConverterParameterFields& f, std::string* whyNot) {
  // The checks need the paths as given, before Backslashed, since every converted "/" would be
  // refused as a "\". The first problem found is the one reported.
  std::string problem = Untravelable("the presentation path", f.presentation);
  if (problem.empty()) problem = Untravelable("the output folder", f.output);
  if (problem.empty()) problem = Untravelable("the configuration folder", f.configFolder);
  std::u16string text =
      Backslashed(f.presentation) + u"/" + Backslashed(f.output) + u"/" + Backslashed(f.configFolder);
  // A folder given with a trailing "/" already ends in "\" by now and gets no second one.
  if (text.empty() || text.back() != u'\\') text += u'\\';
  std::string reserved = std::to_string(f.reserved);
  text += u"/" + std::u16string(reserved.begin(), reserved.end()) + u"/0/" + f.soundQuality + u"/" +
          f.secondSound + u">";
  std::string utf8 = WideToUtf8(text);
  // The limit counts UTF-8 bytes, not characters, so a Cyrillic letter uses two.
  if (problem.empty() && utf8.size() > kMaxParameterBytes) problem = "the paths are too long";
  if (whyNot) *whyNot = problem;
  return problem.empty() ? utf8 : std::string();
}

std::string MakeRunKey(uint32_t seed) {
  uint32_t state = seed;
  auto draw = [&state] {
    // The state wraps modulo 2^32. Seed 0 gives state 2531011 and draws 38, which scales to 76, so
    // the key ends in "004C".
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7FFF);  // 0 .. 32767
  };
  int32_t v[5];
  // Multiplying first matters: 65535 / 32767 alone would be cut to 2. The largest draw gives
  // 65535, so each value fits four hex digits.
  for (int32_t& x : v) x = draw() * 65535 / 32767;  // fits in 32 bits: at most 2147385345
  char key[21];
  std::snprintf(key, sizeof key, "%04X%04X%04X%04X%04X", unsigned(v[4]), unsigned(v[3]), unsigned(v[2]),
                unsigned(v[1]), unsigned(v[0]));
  return key;
}

namespace {
std::atomic<RunKeyClock> g_runKeyClock{nullptr};
}

void SetRunKeyClockForTesting(RunKeyClock clock) { g_runKeyClock = clock; }

std::string MakeRunKeyNow() {
  // Read once, so that the null test and the call see the same pointer even if another thread
  // changes it.
  RunKeyClock clock = g_runKeyClock;
  int64_t seconds = clock ? clock() : int64_t(std::time(nullptr));
  return MakeRunKey(uint32_t(seconds));
}

std::u16string ConverterConfigFolder() {
  std::u16string user = GetUserAppDataFolder();
  if (!user.empty() && FileExists(CombinePath(user, u"pptconversion_config.xml"))) return user;
  return GetCommonAppDataFolder();
}

std::string EncipherConverterParameters(const std::string& text, const std::string& key) {
  return BlowfishEncipherToHex(text, key);
}

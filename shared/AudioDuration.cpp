#include "shared/AudioDuration.h"

#include "shared/Mp3Info.h"

double GetMp3DurationMs(const std::u16string& path) {
  try {
    Mp3Info info(path);
    return info.GetDurationMs();
  } catch (...) {
    return 0;
  }
}

namespace {

bool EndsWithNoCase(const std::u16string& text, const char16_t* suffix) {
  std::u16string s = suffix;
  if (text.size() < s.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = text[text.size() - s.size() + i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != s[i]) return false;
  }
  return true;
}

}  // namespace

float GetAudioDurationSeconds(const std::u16string& path) {
  if (EndsWithNoCase(path, u".wav")) return float(GetWavDurationMs(path) * 0.001);
  if (EndsWithNoCase(path, u".mp3")) return float(GetMp3DurationMs(path) * 0.001);
  return 0.0f;
}

/*
 * Picks a duration reader by extension and scales its milliseconds to seconds. An exception while
 * an MP3 file is parsed ends as length 0.
 */
#include "shared/AudioDuration.h"

#include "platform/base/AsciiCase.h"
#include "shared/Mp3Info.h"

double GetMp3DurationMs(const std::u16string& path) {
  try {
    Mp3Info info(path);
    return info.GetDurationMs();
  } catch (...) {
    return 0;
  }
}

float GetAudioDurationSeconds(const std::u16string& path) {
  if (platform::base::EndsWithNoCase(path, u".wav")) return float(GetWavDurationMs(path) * 0.001);
  if (platform::base::EndsWithNoCase(path, u".mp3")) return float(GetMp3DurationMs(path) * 0.001);
  return 0.0f;
}

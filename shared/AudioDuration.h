// The length of a sound file as the importers and the pre-conversion time
// slides with it: wave files by their header, MP3 files by their frames.
#pragma once

#include <string>

#include "shared/WavInfo.h"

// The MP3 file's frames x samples per frame / sample rate, in
// milliseconds; 0 when the file cannot be read or holds no frame.
double GetMp3DurationMs(const std::u16string& path);

// Seconds by the path's last four characters, without regard to case:
// ".wav" through GetWavDurationMs, ".mp3" through GetMp3DurationMs,
// anything else 0.
float GetAudioDurationSeconds(const std::u16string& path);

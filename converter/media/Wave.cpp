/*
 * Re-encodes a sound file through EncodeWaveToMp3, returning its result and turning any exception
 * into a WException.
 */
#include "converter/media/Wave.h"

#include "converter/base/WException.h"
#include "shared/SoundTools.h"
#include "shared/TextConversion.h"

bool Wave::Resample(const std::string& input, const std::string& output, int soundQuality) {
  try {
    return EncodeWaveToMp3(Utf8ToWide(input), Utf8ToWide(output), soundQuality);
  } catch (...) {
    throw WException(" Resample failed!", "", "Wave::Resample", 0);
  }
}

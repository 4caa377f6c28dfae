// Re-encoding of an MP3 file at the rate and bit rate of a sound-quality
// code, for sounds whose MP3 rate SWF cannot stream.
#pragma once

#include <string>

namespace Wave {
// True when lame wrote the output. Paths are native (UTF-8), so that any
// name the file system holds works. Any other failure becomes
// WException(" Resample failed!").
bool Resample(const std::string& input, const std::string& output, int soundQuality);
}  // namespace Wave

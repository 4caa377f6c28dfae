#pragma once
// An animated GIF as a movie: per GIF frame one bitmap, one shape that shows
// it and one placement at depth 1, held for the frame's delay at 25 frames
// per second.
#include <cstdint>
#include <span>

class ConversionLog;

// True when the movie was written. A GIF that cannot be read gives false
// (nothing is logged); a failure while converting is logged at debug level
// 3 and gives false.
bool AnimatedGIF2SWF(const char* gifPath, const char* outputPath, ConversionLog* log);
// The same from the GIF's bytes (a GIF kept inside a PNG picture,
// BLIPData::GetEmbeddedGif).
bool AnimatedGIF2SWF(std::span<const std::uint8_t> gif, const char* outputPath, ConversionLog* log);

// Movie frames a GIF frame delay (hundredths of a second) is held for.
int GifDelayToFrames(int delay);

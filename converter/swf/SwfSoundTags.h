// Streaming sound: the stream head and its per-frame blocks. Neither has a
// character id of its own; both draw the base id of a defining tag.
#pragma once

#include <vector>

#include "converter/swf/SwfTag.h"

class SwfSoundStreamHead2 : public SwfDefineTag {
public:
  static constexpr int kMp3 = 2;
  // playback packs the reserved bits, PlaybackSoundRate, Size and Type.
  SwfSoundStreamHead2(std::uint8_t playback, int streamRate, int compression, int size, int type,
                      std::uint16_t sampleCount, std::int16_t latencySeek);
  void Write(SwfStream& out) const override;

private:
  std::uint8_t playback_;
  int streamRate_, compression_, size_, type_;
  std::uint16_t sampleCount_;
  std::int16_t latencySeek_;
};

class SwfSoundStreamBlock : public SwfDefineTag {
public:
  SwfSoundStreamBlock(std::uint16_t sampleCount, std::int16_t seekSamples, std::vector<std::uint8_t> data);
  void Write(SwfStream& out) const override;

private:
  std::uint16_t sampleCount_;
  std::int16_t seekSamples_;
  std::vector<std::uint8_t> data_;
};

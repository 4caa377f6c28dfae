/*
 * Writes the head and the blocks of a sound stream, each built in a body stream that is then
 * emitted under its tag code. The head packs its format into bit fields, while a block refers to
 * its sound data without copying it.
 */
#include "converter/swf/SwfSoundTags.h"

SwfSoundStreamHead2::SwfSoundStreamHead2(std::uint8_t playback, int streamRate, int compression, int size,
                                         int type, std::uint16_t sampleCount, std::int16_t latencySeek)
    : playback_(playback),
      streamRate_(streamRate),
      compression_(compression),
      size_(size),
      type_(type),
      sampleCount_(sampleCount),
      latencySeek_(latencySeek) {}

void SwfSoundStreamHead2::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI8(playback_);
  // The four fields fill one byte: compression 2, rate 3, size 1 and type 1 give 0010 11 1 1, or
  // 0x2F.
  body.WriteBits(static_cast<std::uint32_t>(compression_), 4);
  body.WriteBits(static_cast<std::uint32_t>(streamRate_), 2);
  body.WriteBits(static_cast<std::uint32_t>(size_), 1);
  body.WriteBits(static_cast<std::uint32_t>(type_), 1);
  body.WriteUI16(sampleCount_);
  if (compression_ == kMp3) body.WriteUI16(static_cast<std::uint16_t>(latencySeek_));
  Emit(out, SwfTagCode::SoundStreamHead2, body);
}

SwfSoundStreamBlock::SwfSoundStreamBlock(std::uint16_t sampleCount, std::int16_t seekSamples,
                                         std::vector<std::uint8_t> data)
    : sampleCount_(sampleCount), seekSamples_(seekSamples), data_(std::move(data)) {}

void SwfSoundStreamBlock::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI16(sampleCount_);
  body.WriteUI16(static_cast<std::uint16_t>(seekSamples_));
  // The body keeps a pointer into data_, so this tag must stay alive and unchanged until the bytes
  // are written out.
  body.AddDataBlock(data_.data(), data_.size());
  Emit(out, SwfTagCode::SoundStreamBlock, body);
}

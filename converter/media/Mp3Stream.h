// An MP3 file held in memory as a list of frames, streamed into SWF movies:
// one SoundStreamHead2 per movie, then one SoundStreamBlock per SWF frame
// carrying as many MP3 frames as keep the sound in step with the timeline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/Mp3Info.h"

class SwfMovie;

// Fields of the stream head of one movie.
struct Mp3StreamHead {
  uint8_t playback = 0;  // reserved bits, playback rate, 16-bit size, type
  int streamRate = 0;    // rate code
  int compression = 2;   // MP3
  int size = 1;          // 16-bit
  int type = 0;          // 1 stereo
  int sampleCount = 0;   // samples per SWF frame
  int latencySeek = 0;
};

// The MP3 data of one SWF frame.
struct Mp3StreamBlock {
  int sampleCount = 0;  // MP3 frames taken x samples per MP3 frame
  int seekSamples = 0;
  std::vector<uint8_t> data;
};

// The SWF rate code of a sample rate: 3 from 44100 Hz, 2 from 22050, 1 from
// 11025, 0 below.
int SwfSoundRateCode(int sampleRate);

class Mp3Stream {
public:
  // Loads every Layer III frame of the file; the path is 8-bit text in the
  // active code page. An unreadable file leaves an empty stream.
  explicit Mp3Stream(const std::string& path);
  explicit Mp3Stream(Mp3Info info);
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  int GetSampleRate() const { return info_.SampleRate(); }
  // True exactly for the rates an SWF MP3 stream can carry.
  bool IsSwfRate() const;
  double GetDurationMs() const { return info_.GetDurationMs(); }
  size_t FrameCount() const { return info_.FrameCount(); }
  int SamplesPerFrame() const { return info_.SamplesPerFrame(); }
  bool IsFinished() const { return finished_; }
  const Mp3Info& Info() const { return info_; }

  Mp3StreamHead StreamHead(int samplesPerSwfFrame) const;
  // The block of the next SWF frame; advances the stream. Must not be called
  // once the stream is finished.
  Mp3StreamBlock NextBlock(int samplesPerSwfFrame);

  void WriteStreamHead(SwfMovie& movie, int samplesPerSwfFrame) const;
  // Adds the block of the next SWF frame; nothing once the stream is
  // finished.
  void WriteStreamBlock(SwfMovie& movie, int samplesPerSwfFrame);

private:
  Mp3Info info_;
  int64_t swfFrameCount_ = 0;
  size_t framesWritten_ = 0;
  int64_t nextSeek_ = 0;
  int latencySeek_ = 0;
  bool finished_ = false;
};

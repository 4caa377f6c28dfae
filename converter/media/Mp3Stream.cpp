/*
 * Turns the MP3 frames held by info_ into the sound tags of SWF movies. The head depends on the
 * sample rate and channels alone, while each block advances framesWritten_, swfFrameCount_ and
 * nextSeek_, so blocks must be taken in timeline order. These counters run on across movies.
 */
#include "converter/media/Mp3Stream.h"

#include <algorithm>
#include <filesystem>

#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfSoundTags.h"
#include "shared/PathUtil.h"

int SwfSoundRateCode(int sampleRate) {
  if (sampleRate >= 44100) return 3;
  if (sampleRate >= 22050) return 2;
  if (sampleRate >= 11025) return 1;
  return 0;
}

Mp3Stream::Mp3Stream(const std::string& path) { info_.Read(std::filesystem::path(NativePath(path))); }

Mp3Stream::Mp3Stream(Mp3Info info) : info_(std::move(info)) {}

bool Mp3Stream::IsSwfRate() const {
  const int r = info_.SampleRate();
  return r == 5512 || r == 11025 || r == 22050 || r == 44100;
}

Mp3StreamHead Mp3Stream::StreamHead(int samplesPerSwfFrame) const {
  Mp3StreamHead head;
  const int c = SwfSoundRateCode(info_.SampleRate());
  const int t = info_.Stereo() ? 1 : 0;
  // Packs three fields into one byte: 44100 Hz stereo gives 3 * 4 + 2 + 1 = 15.
  head.playback = static_cast<uint8_t>(c * 4 + 2 + t);
  head.streamRate = c;
  head.type = t;
  head.sampleCount = samplesPerSwfFrame;
  head.latencySeek = latencySeek_;
  return head;
}

Mp3StreamBlock Mp3Stream::NextBlock(int samplesPerSwfFrame) {
  const int64_t m = info_.SamplesPerFrame();
  const int64_t n = ++swfFrameCount_;
  // Samples that should have been handed out by the end of this frame.
  const int64_t target = latencySeek_ + int64_t{samplesPerSwfFrame} * n;
  const int64_t emitted = static_cast<int64_t>(framesWritten_) * m;
  // Whole MP3 frames only, rounded down; the rest carries over. With 1764 samples per SWF frame
  // and 1152 per MP3 frame, the first call takes 1 frame and leaves 612, the second takes (3528 -
  // 1152) / 1152 = 2 and leaves 72.
  size_t k = (m > 0 && target >= emitted) ? static_cast<size_t>((target - emitted) / m) : 0;
  k = std::min(k, info_.FrameCount() - framesWritten_);

  Mp3StreamBlock block;
  for (size_t i = framesWritten_; i < framesWritten_ + k; ++i) {
    const auto frame = info_.Frame(i);
    block.data.insert(block.data.end(), frame.begin(), frame.end());
  }
  block.sampleCount = static_cast<int>(k * m);
  // The seek value is the remainder left by the previous call, so it must be read before nextSeek_
  // is replaced below.
  block.seekSamples = n == 1 ? latencySeek_ : (k == 0 ? 0 : static_cast<int>(nextSeek_));

  framesWritten_ += k;
  nextSeek_ = target - m * static_cast<int64_t>(framesWritten_);
  // An empty stream becomes finished here too, on its first block.
  if (framesWritten_ >= info_.FrameCount()) finished_ = true;
  return block;
}

void Mp3Stream::WriteStreamHead(SwfMovie& movie, int samplesPerSwfFrame) const {
  const Mp3StreamHead h = StreamHead(samplesPerSwfFrame);
  movie.AddTag(std::make_unique<SwfSoundStreamHead2>(h.playback, h.streamRate, h.compression, h.size, h.type,
                                                     static_cast<uint16_t>(h.sampleCount),
                                                     static_cast<int16_t>(h.latencySeek)));
}

void Mp3Stream::WriteStreamBlock(SwfMovie& movie, int samplesPerSwfFrame) {
  if (finished_) return;
  Mp3StreamBlock b = NextBlock(samplesPerSwfFrame);
  movie.AddTag(std::make_unique<SwfSoundStreamBlock>(static_cast<uint16_t>(b.sampleCount),
                                                     static_cast<int16_t>(b.seekSamples), std::move(b.data)));
}

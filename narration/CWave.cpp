/*
 * Keeps a sound as a format plus one block of frames, and moves it to and from disk. SetFormat
 * comes before Attach, since it empties the array and sets the frame size that Attach uses. Write
 * and Read work from the position of a handle the caller owns and expect the fixed header layout,
 * while LoadFromFile goes through CWaveFile, whose chunk walk also accepts other layouts.
 */
#include "narration/CWave.h"

#include <algorithm>
#include <cstring>

#include "platform/base/ByteOrder.h"
#include "shared/PathUtil.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Set16;
using platform::base::Set32;

namespace {

void Put(std::FILE* f, const void* p, size_t n) { std::fwrite(p, 1, n, f); }
void Put16(std::FILE* f, uint16_t v) {
  uint8_t b[2];
  Set16(b, v);
  Put(f, b, 2);
}
void Put32(std::FILE* f, uint32_t v) {
  uint8_t b[4];
  Set32(b, v);
  Put(f, b, 4);
}
uint16_t Get16(std::FILE* f) {
  uint8_t b[2] = {};
  (void)std::fread(b, 1, 2, f);
  return Le16(b);
}
uint32_t Get32(std::FILE* f) {
  uint8_t b[4] = {};
  (void)std::fread(b, 1, 4, f);
  return Le32(b);
}

}  // namespace

void CSampleArray::Allocate(uint32_t frameSize, uint64_t frames) {
  // Swapping with an empty vector frees the old block first, so the old and new blocks never take
  // up memory together.
  std::vector<uint8_t>().swap(block_);
  frameSize_ = frameSize;
  frames_ = frames;
  // The spare bytes make the block non-empty even for 0 frames, so HasBlock is true after any
  // Allocate and Data is not null.
  block_.assign(size_t(frames * frameSize + 4), 0);
}

void CSampleArray::CopyFrom(const CSampleArray& source) {
  if (!HasBlock()) Allocate(source.frameSize_, source.frames_);
  std::fill(block_.begin(), block_.end(), 0);
  const uint64_t frames = std::min(source.frames_, frames_);
  // The count stays inside both blocks: 100 source frames of 4 bytes into 50 own frames of 2 bytes
  // gives 50 * 2 = 100 bytes.
  const uint64_t bytes = std::min<uint64_t>(frames * std::min(frameSize_, source.frameSize_), source.Bytes());
  if (bytes) std::memcpy(block_.data(), source.block_.data(), size_t(bytes));
}

void CSampleArray::Take(std::vector<uint8_t> block, uint32_t frameSize, uint64_t frames) {
  // A short block is padded with zeros and a long one cut, so 10 frames of 4 bytes always end up
  // as 44 bytes.
  block.resize(size_t(frames * frameSize + 4), 0);
  block_ = std::move(block);
  frameSize_ = frameSize;
  frames_ = frames;
}

CWave::CWave(const CWave& other) : CWave() { *this = other; }

CWave& CWave::operator=(const CWave& other) {
  if (this == &other) return *this;
  format_ = other.format_;
  samples_ = CSampleArray();
  if (other.samples_.HasBlock()) {
    samples_.Allocate(other.samples_.FrameSize(), other.samples_.Frames());
    samples_.CopyFrom(other.samples_);
  } else {
    // A source without a block still leaves this wave with an empty but allocated one, as
    // SetFormat does.
    samples_.Allocate(format_.blockAlign, 0);
  }
  return *this;
}

void CWave::SetFormat(int channels, int samplesPerSec, int bitsPerSample) {
  format_.formatTag = 1;
  format_.channels = uint16_t(channels);
  format_.samplesPerSec = uint32_t(samplesPerSec);
  format_.bitsPerSample = uint16_t(bitsPerSample);
  format_.blockAlign = uint16_t(channels * bitsPerSample / 8);
  // For 2 channels of 16 bits at 44100 Hz the frame is 4 bytes and the rate 176400 bytes per
  // second.
  format_.avgBytesPerSec = uint32_t(channels * bitsPerSample * samplesPerSec / 8);
  format_.extraSize = 0;
  samples_.Allocate(format_.blockAlign, 0);
}

void CWave::Attach(std::vector<uint8_t> samples, uint64_t frames, bool copy) {
  if (!copy) {
    samples_.Take(std::move(samples), format_.blockAlign, frames);
    return;
  }
  CSampleArray source;
  source.Take(std::move(samples), format_.blockAlign, frames);
  samples_.CopyFrom(source);
}

void CWave::Write(std::FILE* file) const {
  const uint32_t bytes = uint32_t(GetDataBytes());
  Put(file, "RIFF", 4);
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data chunk's head make 36, so 1000 data bytes give 1036.
  Put32(file, bytes + 36);
  Put(file, "WAVEfmt ", 8);
  Put32(file, 16);
  Put16(file, format_.formatTag);
  Put16(file, format_.channels);
  Put32(file, format_.samplesPerSec);
  Put32(file, format_.avgBytesPerSec);
  Put16(file, format_.blockAlign);
  Put16(file, format_.bitsPerSample);
  Put(file, "data", 4);
  Put32(file, bytes);
  if (bytes && samples_.Data()) Put(file, samples_.Data(), bytes);
}

void CWave::Read(std::FILE* file, const std::u16string& path) {
  char tag[8] = {};
  if (std::fread(tag, 1, 4, file) != 4 || std::memcmp(tag, "RIFF", 4) != 0)
    throw CFileException(CFileException::kInvalidFile, path);
  (void)Get32(file);
  // Both tags are compared in one go, so the format chunk has to follow "WAVE" directly.
  if (std::fread(tag, 1, 8, file) != 8 || std::memcmp(tag, "WAVEfmt ", 8) != 0)
    throw CFileException(CFileException::kInvalidFile, path);
  (void)Get32(file);
  format_.formatTag = Get16(file);
  format_.channels = Get16(file);
  format_.samplesPerSec = Get32(file);
  format_.avgBytesPerSec = Get32(file);
  format_.blockAlign = Get16(file);
  format_.bitsPerSample = Get16(file);
  format_.extraSize = 0;
  (void)Get32(file);
  const uint32_t size = Get32(file);
  // A block align of 0 would otherwise divide by zero below.
  const uint32_t frameSize = std::max<uint32_t>(format_.blockAlign, 1);
  // The array is sized from what the file can hold, not from the size field.
  const long here = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  const long end = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  const uint64_t available = (here >= 0 && end > here) ? uint64_t(end - here) : 0;
  const uint64_t bytes = std::min<uint64_t>({size, available, kMaxDataBytes});
  // The division drops a trailing partial frame: 10 bytes at 4 bytes per frame become 2 frames.
  samples_.Allocate(frameSize, bytes / frameSize);
  if (samples_.Bytes()) (void)std::fread(samples_.Data(), 1, size_t(samples_.Bytes()), file);
}

void CWave::Serialize(std::FILE* file, bool loading, const std::u16string& path) {
  if (loading)
    Read(file, path);
  else
    Write(file);
}

void CWave::SaveToFile(const std::u16string& path) const {
  std::FILE* file = std::fopen(NativePath(path).c_str(), "wb");
  if (!file) throw CFileException(CFileException::kCannotOpen, path);
  Write(file);
  std::fclose(file);
}

void CWave::LoadFromFile(const std::u16string& path) {
  try {
    CWaveFile sound(path, true);
    SetFormat(sound.GetChannels(), sound.GetSampleRate(), sound.GetBits());
    const uint32_t frameSize = std::max<uint32_t>(format_.blockAlign, 1);
    const int64_t bytes = std::min<int64_t>(sound.GetDataLength(), int64_t(kMaxDataBytes));
    samples_.Allocate(frameSize, uint64_t(bytes) / frameSize);
    int64_t done = 0;
    while (done < int64_t(samples_.Bytes())) {
      // Pieces of at most 1 MiB keep the count within an int. If reading stops early, the rest of
      // the block keeps the zeros from Allocate.
      const int n =
          sound.ReadData(samples_.Data() + done, done, std::min<int64_t>(1 << 20, samples_.Bytes() - done));
      if (n <= 0) break;
      done += n;
    }
  } catch (...) {}
}

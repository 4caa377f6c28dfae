/*
 * Edits a wave sound as byte ranges of a clip. Opening walks the chunks to find the format and the
 * data part; after that, times become whole-frame offsets within the data, and dataOffset_ is
 * added to reach a place in the clip. Edits have to keep dataLength_, which counts from the start
 * of the data, in step with writePosition_, which counts from the start of the clip. They also set
 * dirty_, which makes CloseContent rebuild the header before it lets the clip go. Longer runs of
 * clip reads are bracketed by a registry batch, so each BeginBatch needs its EndBatch.
 */
#include "narration/CWaveFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "narration/CClipFile.h"
#include "platform/base/ByteOrder.h"
#include "shared/PathUtil.h"
#include "shared/SoundTools.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;

namespace {

std::atomic<long> gSoundIds{0};

// Largest buffer MakeSilence fills, however long the silence is.
constexpr size_t kSilencePiece = 32768;
constexpr double kSilenceCacheMs = 10000;

WaveFormat PcmFormat(int channels, int bits, int rate) {
  WaveFormat f;
  f.formatTag = 1;
  f.channels = uint16_t(channels);
  f.bitsPerSample = uint16_t(bits);
  f.samplesPerSec = uint32_t(rate);
  f.blockAlign = uint16_t(channels * bits / 8);
  f.avgBytesPerSec = uint32_t(f.blockAlign) * uint32_t(rate);
  f.extraSize = 0;
  return f;
}

}  // namespace

CWaveFile::CWaveFile() : id_(++gSoundIds) {}

CWaveFile::CWaveFile(const std::u16string& path, bool readOnly) : CWaveFile() {
  path_ = path;
  Open(path, readOnly);
}

// dataOffset_ stays 0 here, so the whole clip counts as data until WriteHeader puts a header in
// front. A null clip gives an empty sound.
CWaveFile::CWaveFile(std::unique_ptr<CClip> clip, int channels, int bits, int rate) : CWaveFile() {
  clip_ = std::move(clip);
  format_ = PcmFormat(channels, bits, rate);
  dataLength_ = clip_ ? clip_->length : 0;
  writePosition_ = dataLength_;
}

CWaveFile::~CWaveFile() {
  CloseContent();
  id_ = -id_;
}

void CWaveFile::CloseContent() {
  if (clip_) {
    // The header still describes the old length after an edit, so it is rebuilt while the clip
    // exists. Read-only sounds skip this.
    if (dirty_ && !readOnly_) WriteHeader(nullptr);
    clip_->CloseNotice();
  }
  clip_.reset();
  silence_.reset();
}

bool CWaveFile::Open(const std::u16string& path, bool readOnly) {
  readOnly_ = readOnly;
  path_ = path;
  if (!clip_) clip_ = std::make_unique<CScratchClip>();
  if (!clip_->Open(NativePath(path))) return false;
  // The result is true even when parsing fails, so callers that need a valid wave have to look at
  // GetError as well.
  error_ = ParseHeader();
  return true;
}

// WalkChunks returns from several places; calling it from here lets EndBatch run after every one
// of them.
int CWaveFile::ParseHeader() {
  CClipFileRegistry::GetRegistry().BeginBatch();  // one open for the whole walk
  const int result = WalkChunks();
  CClipFileRegistry::GetRegistry().EndBatch();
  return result;
}

// Returns 0, or -11 without "RIFF", -12 for a RIFF size too small to hold "WAVE", -13 without
// "WAVE" and -1 for a format chunk cut short. A file lacking a format or data chunk still gives 0
// and leaves those fields as they were.
int CWaveFile::WalkChunks() {
  writePosition_ = 0;
  const int64_t size = clip_->length;
  uint8_t head[12];
  if (clip_->Read(head, 0, 8) < 8 || std::memcmp(head, "RIFF", 4) != 0) return -11;
  if (Le32(head + 4) < 4) return -12;
  if (clip_->Read(head + 8, 8, 4) < 4 || std::memcmp(head + 8, "WAVE", 4) != 0) return -13;
  int64_t pos = 12;
  while (pos + 8 <= size) {
    uint8_t chunk[8];
    if (clip_->Read(chunk, pos, 8) < 8) break;
    // Held in 64 bits, a size of 0xFFFFFFFF stays positive, so the position moves forward by at
    // least 8 each round and the loop ends.
    const int64_t chunkSize = Le32(chunk + 4);
    int64_t next = pos + 8 + chunkSize;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t body[kWaveFormatBodySize] = {};
      // Bodies of 16, 18 or more bytes are all accepted: a 16-byte one leaves extraSize at 0, and
      // of a 40-byte one just the first 18 bytes are read.
      const size_t want = size_t(std::min<int64_t>(chunkSize, kWaveFormatBodySize));
      if (clip_->Read(body, pos + 8, want) < want) return -1;
      format_.formatTag = Le16(body);
      format_.channels = Le16(body + 2);
      format_.samplesPerSec = Le32(body + 4);
      format_.avgBytesPerSec = Le32(body + 8);
      format_.blockAlign = Le16(body + 12);
      format_.bitsPerSample = Le16(body + 14);
      format_.extraSize = want >= 18 ? Le16(body + 16) : 0;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      dataOffset_ = pos + 8;
      // A size that does not fit the file (a recording cut short, or a
      // streaming writer's placeholder) gives way to the bytes there are.
      const int64_t rest = size - dataOffset_;
      // With the data at byte 44 of a 1044-byte file, a size of 0 or 5000 becomes 1000, while 600
      // is kept and the walk goes on behind it.
      dataLength_ = (chunkSize > 0 && chunkSize <= rest) ? chunkSize : std::max<int64_t>(rest, 0);
      next = dataOffset_ + dataLength_;
    }
    // Chunks of odd size are followed by a pad byte.
    pos = next + (next & 1);
  }
  return 0;
}

bool CWaveFile::Create(const std::u16string& path, int channels, int bits, int rate) {
  // Has to run before the flags are reset, because it reads dirty_ and readOnly_ to decide about
  // the old clip's header.
  CloseContent();
  dirty_ = readOnly_ = false;
  error_ = 0;
  format_ = WaveFormat();
  dataOffset_ = writePosition_ = dataLength_ = 0;
  path_ = path;
  auto clip = std::make_unique<CScratchClip>();
  if (channels <= 0 || bits <= 0 || rate <= 0 || !clip->Open(NativePath(path))) return false;
  // The clip is kept only once it has opened, so a failed Create leaves the sound without one, and
  // the other methods test for that.
  clip_ = std::move(clip);
  format_ = PcmFormat(channels, bits, rate);
  return true;
}

// Rounds up to a whole frame: with 4-byte frames, 5 becomes 8 and 8 stays 8.
int64_t CWaveFile::FrameUp(int64_t bytes) const {
  const int64_t ba = std::max<int64_t>(format_.blockAlign, 1);
  return (bytes + ba - 1) / ba * ba;
}

double CWaveFile::BytesToMs(int64_t bytes) const {
  if (format_.avgBytesPerSec == 0) return 0;
  return double(FrameUp(std::max<int64_t>(bytes, 0))) * 1000.0 / format_.avgBytesPerSec;
}

// Rounds to the nearest byte, then up to a frame. At 176400 bytes per second and 4-byte frames,
// 1.01 ms is 178.16 bytes, so 178 and then 180. The negated test also turns NaN into 0.
int64_t CWaveFile::MsToBytes(double ms) const {
  if (!(ms > 0)) return 0;
  const double bytes = std::floor(double(format_.avgBytesPerSec) * ms * 0.001 + 0.5);
  // Capped before the cast, which is undefined for a double beyond the int64_t range; half the
  // maximum leaves room for adding offsets.
  if (bytes >= 4e18) return INT64_MAX / 2;
  return FrameUp(int64_t(bytes));
}

void CWaveFile::DataRange(double start, double end, int64_t& from, int64_t& to) const {
  from = std::min(MsToBytes(start), dataLength_);
  to = end < 0 ? dataLength_ : std::min(MsToBytes(end), dataLength_);
  // A reversed range becomes an empty one at its start, so to - from is never negative for the
  // callers.
  to = std::max(to, from);
}

// The offset counts from the start of the data part, and the count is trimmed to its end, so
// chunks stored behind the data are not handed out. 0 means the end, a bad argument or no clip.
int CWaveFile::ReadData(void* buffer, int64_t offset, int64_t count) const {
  if (!clip_ || count <= 0 || offset < 0) return 0;
  count = std::min(count, dataLength_ - offset);
  if (count <= 0) return 0;
  return int(clip_->Read(buffer, dataOffset_ + offset, size_t(count)));
}

int64_t CWaveFile::WriteData(const void* buffer, int64_t count) {
  if (!buffer || dataOffset_ < 0 || !clip_) {
    error_ = -1;
    return -1;
  }
  dirty_ = true;
  // A trailing partial frame is left out: 10 bytes with 4-byte frames write 8, and 8 is returned.
  count = count / std::max<int64_t>(format_.blockAlign, 1) * std::max<int64_t>(format_.blockAlign, 1);
  const size_t written = clip_->Write(buffer, writePosition_, size_t(count));
  if (int64_t(written) < count) {
    // After a short write the bytes that did arrive still count as data, so length and position
    // match the clip although the call reports failure.
    dataLength_ = writePosition_ + int64_t(written) - dataOffset_;
    writePosition_ += int64_t(written);
    error_ = -4;
    return -1;
  }
  dataLength_ = writePosition_ + count - dataOffset_;
  writePosition_ += count;
  return count;
}

std::unique_ptr<CWaveFile> CWaveFile::CopyRange(double start, double end) const {
  if (!clip_) return nullptr;
  int64_t from, to;
  DataRange(start, end, from, to);
  auto clip = clip_->CopyClip(dataOffset_ + from, dataOffset_ + to);
  if (!clip) return nullptr;
  return std::make_unique<CWaveFile>(std::move(clip), format_.channels, format_.bitsPerSample,
                                     int(format_.samplesPerSec));
}

bool CWaveFile::DeleteRange(double start, double end) {
  if (!clip_) return false;
  int64_t from, to;
  DataRange(start, end, from, to);
  if (!clip_->Delete(dataOffset_ + from, dataOffset_ + to)) return false;
  dirty_ = true;
  dataLength_ -= to - from;
  // Deleting may leave the write position behind the end of the data; it is pulled back so that
  // the next write leaves no gap.
  writePosition_ = std::min(writePosition_, dataOffset_ + dataLength_);
  return true;
}

// Both sounds need the same format, since nothing here compares or converts it.
bool CWaveFile::InsertFrom(const CWaveFile& source, double at, double start, double end) {
  if (!clip_ || !source.clip_) return false;
  const int64_t where = dataOffset_ + (at < 0 ? dataLength_ : std::min(MsToBytes(at), dataLength_));
  int64_t from, to;
  source.DataRange(start, end, from, to);
  const int64_t before = clip_->length;
  if (!clip_->InsertClip(*source.clip_, where, source.dataOffset_ + from, source.dataOffset_ + to))
    return false;
  // Taken from the clip's growth, so the fields follow what was really inserted.
  const int64_t added = clip_->length - before;
  dirty_ = true;
  dataLength_ += added;
  writePosition_ += added;
  return true;
}

bool CWaveFile::AppendFrom(const CWaveFile& source, double start, double end) {
  return InsertFrom(source, -1, start, end);
}

bool CWaveFile::AppendFile(const std::u16string& path, double start, double end, bool readOnly) {
  CWaveFile other(path, readOnly);
  return AppendFrom(other, start, end);
}

std::unique_ptr<CWaveFile> CWaveFile::MakeSilence(double length, int channels, int bits, int rate) {
  if (!(length > 0)) return nullptr;
  auto sound = std::make_unique<CWaveFile>();
  if (!sound->Create(u"", channels, bits, rate)) return nullptr;
  sound->readOnly_ = false;
  // 1000 ms of 2 channels at 16 bits and 44100 Hz come to 176400 bytes.
  const int64_t bytes = int64_t(std::floor(length * channels * bits / 8.0 * rate * 0.001 + 0.5));
  // 8-bit samples are unsigned (silence 0x80), wider ones signed (0).
  std::vector<uint8_t> piece(size_t(std::min<int64_t>(bytes, kSilencePiece)), bits == 8 ? 0x80 : 0x00);
  for (int64_t left = bytes; left > 0;) {
    const int64_t n = std::min<int64_t>(left, kSilencePiece);
    if (sound->WriteData(piece.data(), n) < 0) return nullptr;
    left -= n;
  }
  return sound;
}

// The sound owns the result, and CloseContent frees it, so the pointer must not be kept past that.
// A failed attempt gives null and is repeated on the next call.
CWaveFile* CWaveFile::GetSilence() {
  if (!silence_)
    silence_ =
        MakeSilence(kSilenceCacheMs, format_.channels, format_.bitsPerSample, int(format_.samplesPerSec));
  return silence_.get();
}

bool CWaveFile::InsertSilence(double at, double length) {
  if (!clip_) return false;
  CWaveFile* silence = GetSilence();
  if (!silence || !silence->clip_ || silence->dataLength_ <= 0) return false;
  const int64_t where = dataOffset_ + (at < 0 ? dataLength_ : std::min(MsToBytes(at), dataLength_));
  // A wave file holds at most 4 GiB of data; a longer silence (a slide
  // time from a damaged file) is refused rather than built piece by piece.
  const int64_t bytes = MsToBytes(length);
  if (bytes > kMaxWaveDataBytes - dataLength_) return false;
  // 25 s go in as pieces of 10, 10 and 5 s, all at the same place, as their order makes no
  // difference. The fields are updated after each piece, so they stay right if a later one fails.
  for (int64_t left = bytes; left > 0;) {
    const int64_t piece = std::min(silence->dataLength_, left);
    if (!clip_->InsertClip(*silence->clip_, where, silence->dataOffset_, silence->dataOffset_ + piece))
      return false;
    dirty_ = true;
    dataLength_ += piece;
    writePosition_ += piece;
    left -= piece;
  }
  return true;
}

// Probes the sound instead of scanning it: one sample of the first channel per step is looked at,
// and anything between two steps goes unnoticed. A clip sharing its source with the silence passes
// without a read, and so does a sound with no clip.
bool CWaveFile::IsSilent(double start, double end, CWaveFile* silence) {
  if (!silence) silence = silence_.get();
  if (clip_ && silence && silence->clip_ && clip_->SameSourceAs(*silence->clip_)) return true;
  if (!clip_) return true;
  int64_t from, to;
  DataRange(start, end, from, to);
  const int64_t ba = std::max<int64_t>(format_.blockAlign, 1);
  // One frame every 10 ms; at least one frame ahead for very low rates.
  const int64_t step = std::max<int64_t>(ba * (format_.samplesPerSec / 100), ba);
  const bool wide = format_.bitsPerSample > 8;
  CClipFileRegistry::GetRegistry().BeginBatch();
  bool silent = true;
  for (int64_t p = from; p <= to && p + ba <= dataLength_; p += step) {
    uint8_t frame[2] = {};
    // A failed read ends the probe with the verdict so far. Leaving by break rather than return
    // keeps the batch paired.
    if (clip_->Read(frame, dataOffset_ + p, wide ? 2 : 1) < (wide ? 2u : 1u)) break;
    // 16-bit silence is 0; 0x80 0x00 is what older files hold for it.
    const bool quiet = wide ? (frame[1] == 0x00 && (frame[0] == 0x00 || frame[0] == 0x80)) : frame[0] == 0x80;
    if (!quiet) {
      silent = false;
      break;
    }
  }
  CClipFileRegistry::GetRegistry().EndBatch();
  clip_->CloseNotice();
  return silent;
}

bool CWaveFile::HasSameFormat(const CWaveFile& other) const {
  return format_.formatTag == other.format_.formatTag && format_.channels == other.format_.channels &&
         format_.bitsPerSample == other.format_.bitsPerSample &&
         format_.samplesPerSec == other.format_.samplesPerSec;
}

bool CWaveFile::Equals(const CWaveFile& other) const {
  if (!HasSameFormat(other) || std::fabs(GetDurationMs() - other.GetDurationMs()) > 0.005) return false;
  if (!clip_ || !other.clip_) return !clip_ && !other.clip_;
  // With equal offsets the clips are compared whole, headers included. Otherwise just the parts
  // from the data on are compared, so a 44-byte and a 46-byte header do not make equal sounds
  // differ.
  if (dataOffset_ == other.dataOffset_) return clip_->Equals(*other.clip_);
  auto a = clip_->CopyClip(dataOffset_, -1);
  auto b = other.clip_->CopyClip(other.dataOffset_, -1);
  return a && b && a->Equals(*b);
}

// The copy has its own id and clip; the path and the cached silence are not carried over.
std::unique_ptr<CWaveFile> CWaveFile::Clone() const {
  auto copy = std::make_unique<CWaveFile>();
  if (clip_) copy->clip_ = clip_->Clone();
  copy->dirty_ = dirty_;
  copy->readOnly_ = readOnly_;
  copy->error_ = error_;
  copy->format_ = format_;
  copy->dataOffset_ = dataOffset_;
  copy->writePosition_ = writePosition_;
  copy->dataLength_ = dataLength_;
  return copy;
}

std::string CWaveFile::BuildHeader() const {
  std::string h;
  h.reserve(kEditableHeaderSize);
  h += "RIFF";
  // The 20 covers "WAVE" and the two chunk heads, 4 + 8 + 8, so 1000 data bytes give 1038.
  Put32(h, uint32_t(dataLength_ + kWaveFormatBodySize + 20));
  h += "WAVEfmt ";
  Put32(h, kWaveFormatBodySize);
  Put16(h, format_.formatTag);
  Put16(h, format_.channels);
  Put32(h, format_.samplesPerSec);
  Put32(h, format_.avgBytesPerSec);
  Put16(h, format_.blockAlign);
  Put16(h, format_.bitsPerSample);
  Put16(h, format_.extraSize);
  h += "data";
  Put32(h, uint32_t(dataLength_));
  return h;
}

bool CWaveFile::WriteHeader(std::FILE* file) {
  const std::string h = BuildHeader();
  // Writing to a file leaves the clip, the offsets and dirty_ alone.
  if (file) return std::fwrite(h.data(), 1, h.size(), file) == h.size();
  if (!clip_) return false;
  // The new header takes the old one's place; the data part is untouched
  // whatever length the old header had.
  if (!clip_->Delete(0, dataOffset_)) return false;
  const size_t n = clip_->Insert(h.data(), 0, h.size());
  // Needs the old dataOffset_, so it comes before the next line. Replacing a 44-byte header with
  // 46 bytes moves both positions by 2.
  writePosition_ += int64_t(n) - dataOffset_;
  dataOffset_ = int64_t(n);
  if (n != h.size()) return false;
  dirty_ = false;
  return true;
}

bool CWaveFile::SaveRange(const std::u16string& path, double start, double end) {
  // A part is first copied into a sound of its own, which then saves itself whole, so the
  // recursion is one level deep. An end within 0.005 ms of the duration counts as the whole.
  if (start != 0 || (end >= 0 && std::fabs(end - GetDurationMs()) > 0.005)) {
    auto copy = CopyRange(start, end);
    return copy && copy->SaveRange(path, 0, -1);
  }
  std::FILE* file = std::fopen(NativePath(path).c_str(), "wb");
  if (!file) return false;
  CClipFileRegistry& registry = CClipFileRegistry::GetRegistry();
  registry.BeginBatch();
  bool ok = WriteHeader(file);
  int64_t written = 0;
  if (ok && clip_) written = clip_->WriteToFile(file, dataOffset_, dataOffset_ + dataLength_);
  // fclose flushes the last buffered bytes, so its result decides success too.
  ok = std::fclose(file) == 0 && ok && written == dataLength_;
  registry.EndBatch();
  return ok;
}

bool CWaveFile::EncodeToMp3(const std::u16string& out, double rateKhz, int bitRate, int channels) {
  const std::string wave = MakeClipScratchFile("mp3w");
  if (wave.empty()) return false;
  const std::u16string wide = WidePathFromNative(wave);
  // The encoder runs only if the scratch file was saved in full. The file is removed either way,
  // and the error code overload keeps a failed removal from throwing.
  const bool ok = SaveRange(wide, 0, -1) && RunLameEncoderSafe(wide, out, rateKhz, bitRate, channels);
  std::error_code ec;
  std::filesystem::remove(wave, ec);
  return ok;
}

/*
 * Reduces a sound to sparse peak records and turns those into drawable columns, scroll ranges and
 * time positions. SetSound builds the records and the zoom limit but leaves the columns empty;
 * LoadColumns fills them and has to run again after a change of records or zoom, which ZoomIn and
 * ZoomOut do themselves. Three measures meet here: times in milliseconds, cursor and selection as
 * fractions from 0 to 1, and scroll in half columns. The column count is what converts between
 * them.
 */
#include "narration/CWaveView.h"

#include <algorithm>
#include <cmath>

#include "narration/CWaveFile.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16;
using platform::base::Put16;

namespace {
constexpr int64_t kReadBlock = 256000;
constexpr int64_t kMinFramesPerColumn = 32;
}  // namespace

std::unique_ptr<CClip> BuildPeakClip(const CWaveFile& sound) {
  auto clip = std::make_unique<CScratchClip>();
  const int align = std::max(sound.GetBlockAlign(), 1);
  const bool eight = sound.GetBits() == 8;
  const bool stereo = sound.GetChannels() == 2;
  const int64_t length = sound.GetDataLength();
  // Blocks hold whole frames, so no frame is split between two reads: an align of 6 gives 255996
  // bytes instead of 256000.
  const int64_t block = kReadBlock / align * align;
  std::vector<uint8_t> in(size_t(std::max<int64_t>(block, align)));
  std::vector<uint8_t> out;
  int64_t frame = 0;
  auto sample = [&](const uint8_t* p) -> int16_t {
    // Widens an unsigned 8-bit sample to signed 16 bits: 128 becomes 0, 0 becomes -32768 and 255
    // becomes 32512.
    if (eight) return int16_t(uint16_t((p[0] << 8) ^ 0x8000));
    return int16_t(Le16(p));
  };
  const int sampleBytes = eight ? 1 : 2;
  for (int64_t at = 0; at < length; at += block) {
    const int64_t want = std::min(block, length - at);
    const int got = sound.ReadData(in.data(), at, want);
    if (got != want) return nullptr;
    out.clear();
    for (int64_t i = 0; i + align <= got; i += align, ++frame) {
      // The frame counter runs on across blocks, which keeps the spacing even when a block's frame
      // count is not a multiple of 32, such as 42666.
      if (frame % kPeakFramesPerRecord) continue;
      const int16_t first = sample(&in[size_t(i)]);
      // A mono sound repeats its value, so the record size is the same for both layouts.
      const int16_t second =
          stereo && align >= 2 * sampleBytes ? sample(&in[size_t(i + sampleBytes)]) : first;
      for (int16_t v : {first, second}) Put16(out, uint16_t(v));
    }
    if (!out.empty() && clip->Insert(out.data(), clip->length, out.size()) != out.size()) return nullptr;
  }
  return clip;
}

bool CWaveView::SetSound(const CWaveFile& sound) {
  stereo_ = sound.GetChannels() == 2;
  eightBit_ = sound.GetBits() == 8;
  durationMs_ = sound.GetDurationMs();
  blockAlign_ = std::max(sound.GetBlockAlign(), 1);
  peaks_ = BuildPeakClip(sound);
  left_.clear();
  right_.clear();
  if (!peaks_) return false;
  // Finds the widest zoom by doubling until it exceeds a sixteenth of the clip's bytes, which puts
  // the whole of a longer sound into about 64 to 128 columns. For 1000000 frames the clip has
  // 125000 bytes, the quotient is 7812, and the limit becomes 8192 frames, or 123 columns.
  const int64_t q = peaks_->length / 16;
  int64_t m = kMinFramesPerColumn;
  while (m <= q) m *= 2;
  maxFramesPerColumn_ = m;
  // A zoom that is already set survives a change of sound.
  if (framesPerColumn_ <= 0) framesPerColumn_ = m;
  return true;
}

bool CWaveView::LoadColumns() {
  left_.clear();
  right_.clear();
  if (!peaks_ || framesPerColumn_ < kPeakFramesPerRecord) return false;
  const int64_t perColumn = framesPerColumn_ / kPeakFramesPerRecord;
  const int64_t records = peaks_->length / kPeakRecordBytes;
  const int64_t blockRecords = 128000 / kPeakRecordBytes;
  std::vector<uint8_t> buffer(size_t(blockRecords * kPeakRecordBytes));
  int64_t inColumn = 0;
  uint16_t lmax = 0, lmin = 0, rmax = 0, rmin = 0;
  auto flush = [&] {
    left_.push_back(lmax);
    left_.push_back(lmin);
    right_.push_back(rmax);
    right_.push_back(rmin);
    inColumn = 0;
  };
  for (int64_t r = 0; r < records; r += blockRecords) {
    const int64_t n = std::min(blockRecords, records - r);
    const size_t bytes = size_t(n * kPeakRecordBytes);
    if (peaks_->Read(buffer.data(), r * kPeakRecordBytes, bytes) != bytes) return false;
    for (int64_t i = 0; i < n; ++i) {
      const uint8_t* p = &buffer[size_t(i * kPeakRecordBytes)];
      // Shifts signed values to 0..65535, so silence lies at 32768 and the unsigned comparisons
      // below order correctly.
      const uint16_t a = uint16_t(int16_t(Le16(p)) + 0x8000);
      const uint16_t b = uint16_t(int16_t(Le16(p + 2)) + 0x8000);
      if (inColumn == 0) {
        lmax = lmin = a;
        rmax = rmin = b;
      } else {
        lmax = std::max(lmax, a), lmin = std::min(lmin, a);
        rmax = std::max(rmax, b), rmin = std::min(rmin, b);
      }
      if (++inColumn == perColumn) flush();
    }
  }
  // The last column may cover fewer records than the others; without this the end of the sound
  // would not be drawn.
  if (inColumn) flush();
  return true;
}

int CWaveView::ZoomIn() {
  if (framesPerColumn_ / 2 < kMinFramesPerColumn) return 2;
  framesPerColumn_ /= 2;
  LoadColumns();
  // Tells the caller in advance that a further step would fail: going from 64 to 32 returns 1, and
  // the next call returns 2.
  return framesPerColumn_ / 2 < kMinFramesPerColumn ? 1 : 0;
}

int CWaveView::ZoomOut() {
  if (framesPerColumn_ * 2 > maxFramesPerColumn_) return 2;
  framesPerColumn_ *= 2;
  LoadColumns();
  return framesPerColumn_ >= maxFramesPerColumn_ ? 1 : 0;
}

void CWaveView::SetScroll(double scroll) {
  // Two scroll units make one column, so the value is lowered to an even number: 7.9 becomes 6.
  // Negative values end at 0.
  int64_t s = int64_t(std::floor(scroll));
  if (s & 1) --s;
  scroll_ = double(std::max<int64_t>(s, 0));
}

void CWaveView::GetScrollRange(double& lo, double& hi) {
  const int columns = GetColumnCount();
  lo = 0;
  hi = columns > clientWidth_ ? 2.0 * (columns - clientWidth_) : 0;
  dragTolerance_ = clientWidth_ * 0.0125;
}

void CWaveView::GetVisibleRange(double& firstMs, double& lastMs) const {
  const int columns = GetColumnCount();
  if (columns <= 0) {
    firstMs = 0;
    lastMs = durationMs_;
    return;
  }
  // Halving the scroll gives the first column: scroll 40 in 200 columns over 10000 ms starts at
  // 1000 ms.
  firstMs = scroll_ == 0 ? 0 : std::floor(durationMs_ * (scroll_ / 2) / columns + 0.5);
  lastMs = std::floor(durationMs_ * (scroll_ / 2 + clientWidth_) / columns + 0.5);
}

double CWaveView::GetPageSize() const {
  double first, last;
  GetVisibleRange(first, last);
  if (durationMs_ <= 0) return 0;
  return 2 * std::floor((last - first) * GetColumnCount() / durationMs_ + 0.5);
}

double CWaveView::PixelToUnits(double x) const {
  const int columns = GetColumnCount();
  // The whole sound spans 10000 units: pixel 50 at scroll 100 is column 100, and of 400 columns
  // that is 2500.
  return columns > 0 ? (x + scroll_ / 2) / columns * 10000 : 0;
}

int64_t CWaveView::GetCursorMs() const { return int64_t(std::floor(cursor_ * durationMs_ + 0.5)); }

bool CWaveView::GetSelection(double& start, double& end) const {
  if (selStart_ >= 0 && selStart_ != selEnd_ && selEnd_ >= 0) {
    start = std::min(std::min(selStart_, selEnd_), 1.0);
    end = std::min(std::max(selStart_, selEnd_), 1.0);
    return true;
  }
  start = std::clamp(cursor_, 0.0, 1.0);
  end = 1.0;
  return false;
}

// Records are kept whole: an offset falls on a record boundary.
int64_t CWaveView::PeakOffset(double ms) const {
  if (!peaks_ || durationMs_ <= 0) return 0;
  int64_t at = int64_t(std::floor(double(peaks_->length) * ms / durationMs_ + 0.5));
  // Rounds up to the next record: byte 333 becomes 336.
  at = (at + kPeakRecordBytes - 1) / kPeakRecordBytes * kPeakRecordBytes;
  return std::clamp<int64_t>(at, 0, peaks_->length);
}

std::unique_ptr<CClip> CWaveView::CopyViewRange(double startMs, double endMs) const {
  if (!peaks_) return nullptr;
  return peaks_->CopyClip(PeakOffset(startMs), PeakOffset(endMs));
}

// An empty range counts as success. Like pasting, this changes neither durationMs_ nor the
// columns. PeakOffset scales by the duration, so SetDurationMs must follow an edit before the next
// time is converted, and LoadColumns before drawing.
bool CWaveView::DeleteViewRange(double startMs, double endMs) {
  if (!peaks_) return false;
  const int64_t from = PeakOffset(startMs), to = PeakOffset(endMs);
  return from >= to || peaks_->Delete(from, to);
}

bool CWaveView::PasteViewRange(const CClip& clip, double atMs) {
  if (!peaks_) return false;
  return clip.length == 0 || peaks_->PasteClip(clip, PeakOffset(atMs));
}

bool CWaveView::InsertSoundView(const CWaveFile& sound, double atMs) {
  auto clip = BuildPeakClip(sound);
  return clip && PasteViewRange(*clip, atMs);
}

/*
 * Turns a duration into a frame count and builds colour transform sequences from it: a blend, a
 * visible window or a visible run. FrameCount sets the length that the three building methods
 * start from, and no state but the frame rate is kept between calls. Apart from these, free
 * functions look up default effect lengths and read the frame count from a movie header, inflating
 * its start first when it is compressed.
 */
#include "converter/timeline/FrameSequenceBuilder.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "converter/timeline/TimelineFrame.h"
#include "platform/base/ByteOrder.h"

namespace {

// Made through the full constructor, which sizes the terms' bit fields to
// their values: a transform put together field by field would be written
// with one bit a term.
SwfCxform Blend(const SwfCxform& from, const SwfCxform& to, double t) {
  const double s = 1.0 - t;
  const bool hasAdd = from.hasAdd || to.hasAdd, hasMult = from.hasMult || to.hasMult;
  int32_t add[4], mult[4];
  for (int k = 0; k < 4; ++k) {
    // Adding 0.5 before floor rounds halves upward for negative terms too: -2.5 becomes -2. When
    // neither end has multipliers, 256 leaves the colour unchanged.
    add[k] = hasAdd ? int32_t(std::floor(from.add[k] * s + to.add[k] * t + 0.5)) : 0;
    mult[k] = hasMult ? int32_t(std::floor(from.mult[k] * s + to.mult[k] * t + 0.5)) : 256;
  }
  return SwfCxform(hasAdd, hasMult, mult[0], mult[1], mult[2], mult[3], add[0], add[1], add[2], add[3]);
}

// The header bytes of a compressed movie inflated: its first eight bytes
// stay as they are, the rest is the zlib stream.
std::vector<unsigned char> InflateHead(const std::vector<unsigned char>& file, size_t want) {
  std::vector<unsigned char> out(file.begin(), file.begin() + 8);
  out.resize(8 + want);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = const_cast<unsigned char*>(file.data() + 8);
  z.avail_in = uInt(file.size() - 8);
  z.next_out = out.data() + 8;
  z.avail_out = uInt(want);
  // Stops once `want` bytes are out, so the first part of the stream is enough; a short result is
  // trimmed to what arrived.
  const int rc = inflate(&z, Z_SYNC_FLUSH);
  const size_t got = want - z.avail_out;
  inflateEnd(&z);
  if (rc != Z_OK && rc != Z_STREAM_END) return {};
  out.resize(8 + got);
  return out;
}

}  // namespace

long FrameSequenceBuilder::FrameCount(double seconds) const {
  // Half a second at 25 fps is 12.5, rounded to 13, so the count is 14: both end frames are
  // included.
  const double frames = std::floor(seconds * fps_ + 0.5);
  if (!std::isfinite(frames) || frames < 0) return 1;
  if (frames + 1 > double(kMaxFrames)) return kMaxFrames;
  return long(frames) + 1;
}

CxformSequence FrameSequenceBuilder::Interpolate(double seconds, SwfCxform from, SwfCxform to,
                                                 uint8_t flags) const {
  const long n = FrameCount(seconds);
  const bool reverse = flags & kReverse;
  std::vector<SwfCxform> front;  // frames put in front, nearest first
  std::vector<SwfCxform> back;
  if (flags & kFirstFrame)
    back.push_back(from);
  else if (n == 1)
    back.push_back(to);
  // Inner frames only; with n = 5 they sit at t = 0.25, 0.5 and 0.75. The loop is empty for n
  // below 3, so n - 1 is never zero here.
  for (long i = 2; i < n; ++i) {
    const SwfCxform c = Blend(from, to, double(i - 1) / double(n - 1));
    (reverse ? front : back).push_back(c);
  }
  if (n > 1 && (flags & kLastFrame)) (reverse ? front : back).push_back(to);
  CxformSequence out;
  // `front` was filled nearest first, so it is walked backwards. With all three flags and n = 3
  // the result is to, middle, from.
  for (auto it = front.rbegin(); it != front.rend(); ++it) out.Append(*it);
  for (const SwfCxform& c : back) out.Append(c);
  return out;
}

CxformSequence FrameSequenceBuilder::VisibleWindow(double seconds, uint32_t visible) const {
  const long n = FrameCount(seconds);
  // A window that does not fit shows the whole duration.
  const long c = long(visible) >= n ? 0 : (n - long(visible)) / 2;
  CxformSequence out;
  for (long i = 1; i <= n; ++i)
    out.Append((i >= c && i <= c + long(visible)) ? IdentityCxform() : TransparentCxform());
  return out;
}

// The result is one element longer than FrameCount gives, because the transparent frame is added
// after the full run.
CxformSequence FrameSequenceBuilder::VisibleThenHidden(double seconds) const {
  const long n = FrameCount(seconds);
  CxformSequence out;
  for (long i = 0; i < n; ++i) out.Append(IdentityCxform());
  out.Append(TransparentCxform());
  return out;
}

CxformSequence FrameSequenceBuilder::Reverse(const CxformSequence& sequence) {
  CxformSequence out;
  for (size_t i = sequence.Size(); i > 0; --i) out.Append(sequence[i - 1]);
  return out;
}

// Only effects 12 and 14 depend on the direction. For effect 12, direction 27 gives 5000, 28 gives
// 1000 and 20 gives 500.
int32_t GetEffectDurationMs(uint32_t effect, uint32_t direction) {
  switch (effect) {
    case 0:
    case 2:
    case 3:
    case 5:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
      return 500;
    case 12:
      if (direction > 28) return 0;
      if (direction == 28) return 1000;
      if ((direction >= 12 && direction <= 15) || direction == 27) return 5000;
      return 500;
    case 14:
      return direction == 0 ? 90 : direction == 1 ? 500 : direction == 2 ? 975 : 0;
    default:  // 1, 4, 6, 7 and everything above 14
      return 0;
  }
}

uint16_t ReadSwfFrameCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  // The header up to the frame count: signature, version, length, the
  // stage rectangle (at most 17 bytes), rate and count.
  std::vector<unsigned char> head(8 + 17 + 4);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  head.resize(size_t(in.gcount()));
  if (head.size() < 9) return 0;
  if (head[0] == 'C' && head[1] == 'W' && head[2] == 'S') {
    // A file shorter than the first read leaves the stream in a failed state, and seekg would then
    // do nothing.
    in.clear();
    in.seekg(0);
    std::vector<unsigned char> file(8 + 4096);
    in.read(reinterpret_cast<char*>(file.data()), std::streamsize(file.size()));
    file.resize(size_t(in.gcount()));
    head = InflateHead(file, 17 + 4);
    if (head.size() < 9) return 0;
  }
  const unsigned nbits = head[8] >> 3;
  // The rectangle is a 5-bit width and four fields of that width, rounded up to whole bytes; the
  // last 2 skips the rate. With nbits = 15 that is 65 bits, or 9 bytes, so the count is at 19.
  const size_t at = 8 + (5 + 4 * nbits + 7) / 8 + 2;
  if (at + 2 > head.size()) return 0;
  return platform::base::Le16(head.data() + at);
}

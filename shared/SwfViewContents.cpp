/*
 * Reads and writes the control's stream front to back, with one position passed from field to
 * field. Each reader checks the bytes left before it takes any, so a count from the stream is not
 * used until it is known to fit. The writer emits the same fields in the same order, and both
 * sides must change together.
 */
#include "shared/SwfViewContents.h"

#include "platform/base/ByteOrder.h"
#include "shared/TextConversion.h"

using platform::base::LeAt;
using platform::base::Put16;
using platform::base::Put32;
using platform::base::PutLe;
using platform::base::Utf16Le;

namespace {

bool Take(std::span<const uint8_t> b, size_t& pos, size_t n, uint32_t& v) {
  // Compares by subtraction, since pos + n could wrap; the first test keeps the subtraction itself
  // from going below zero.
  if (n > b.size() || pos > b.size() - n) return false;
  v = LeAt(b, pos, int(n));
  pos += n;
  return true;
}

// The length prefix: one byte, or FF and a UI16, or FF FF FF and a UI32.
bool ReadLength(std::span<const uint8_t> b, size_t& pos, uint32_t& len) {
  if (!Take(b, pos, 1, len)) return false;
  // 0xFF and 0xFFFF announce a longer field instead of being lengths: FF 2C 01 reads as 300.
  if (len != 0xFF) return true;
  if (!Take(b, pos, 2, len)) return false;
  if (len != 0xFFFF) return true;
  return Take(b, pos, 4, len);
}

}  // namespace

bool ReadArchiveString(std::span<const uint8_t> b, size_t& pos, ArchiveString& out) {
  // Works on a copy, so that pos stays put on every failure.
  size_t p = pos;
  uint32_t len = 0;
  bool wide = false;
  if (b.size() >= p + 3 && b[p] == 0xFF && b[p + 1] == 0xFE && b[p + 2] == 0xFF) {
    wide = true;
    p += 3;
  }
  if (!ReadLength(b, p, len)) return false;
  // Computed in 64 bits, because doubling a 32-bit character count could wrap and pass the size
  // test.
  const uint64_t bytes = uint64_t(len) * (wide ? 2 : 1);
  if (bytes > b.size() - p) return false;
  out.wide = wide;
  out.text.clear();
  if (wide) {
    out.text = Utf16Le(b.data() + p, size_t(bytes));
  } else {
    out.text = AnsiToWide(std::string(b.begin() + p, b.begin() + p + len));
  }
  pos = p + static_cast<size_t>(bytes);
  return true;
}

void WriteArchiveString(std::vector<uint8_t>& out, const std::u16string& text) {
  out.insert(out.end(), {0xFF, 0xFE, 0xFF});
  const size_t len = text.size();
  // A length of 255 must already take the longer form, as a single FF byte would be read as the
  // escape.
  if (len < 0xFF) {
    out.push_back(uint8_t(len));
  } else if (len < 0xFFFE) {
    out.push_back(0xFF);
    Put16(out, uint16_t(len));
  } else {
    // These three bytes are both escapes at once: FF for the one-byte field and FF FF for the
    // 16-bit one.
    PutLe(out, 0xFFFFFF, 3);
    Put32(out, uint32_t(len));
  }
  for (char16_t c : text) Put16(out, c);
}

bool ReadSwfViewContents(std::span<const uint8_t> b, SwfViewContents& out) {
  size_t pos = 0;
  uint32_t n = 0;
  if (!ReadArchiveString(b, pos, out.movie) || !Take(b, pos, 4, n) || n > b.size() - pos) return false;
  out.swf.assign(b.begin() + pos, b.begin() + pos + n);
  pos += n;
  // On failure here out already holds the movie name and bytes, so callers must go by the result.
  // Bytes behind the picture are ignored.
  if (!Take(b, pos, 4, n) || n > b.size() - pos) return false;
  out.picture.assign(b.begin() + pos, b.begin() + pos + n);
  return true;
}

std::vector<uint8_t> WriteSwfViewContents(const SwfViewContents& c) {
  std::vector<uint8_t> out;
  WriteArchiveString(out, c.movie.text);
  Put32(out, uint32_t(c.swf.size()));
  out.insert(out.end(), c.swf.begin(), c.swf.end());
  Put32(out, uint32_t(c.picture.size()));
  out.insert(out.end(), c.picture.begin(), c.picture.end());
  return out;
}

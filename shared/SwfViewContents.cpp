#include "shared/SwfViewContents.h"

#include "shared/TextConversion.h"

namespace {

bool Take(std::span<const uint8_t> b, size_t& pos, size_t n, uint32_t& v) {
  if (n > b.size() || pos > b.size() - n) return false;
  v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint32_t(b[pos + i]) << (8 * i);
  pos += n;
  return true;
}

// The length prefix: one byte, or FF and a UI16, or FF FF FF and a UI32.
bool ReadLength(std::span<const uint8_t> b, size_t& pos, uint32_t& len) {
  if (!Take(b, pos, 1, len)) return false;
  if (len != 0xFF) return true;
  if (!Take(b, pos, 2, len)) return false;
  if (len != 0xFFFF) return true;
  return Take(b, pos, 4, len);
}

void Put(std::vector<uint8_t>& out, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

bool ReadArchiveString(std::span<const uint8_t> b, size_t& pos, ArchiveString& out) {
  size_t p = pos;
  uint32_t len = 0;
  bool wide = false;
  if (b.size() >= p + 3 && b[p] == 0xFF && b[p + 1] == 0xFE && b[p + 2] == 0xFF) {
    wide = true;
    p += 3;
  }
  if (!ReadLength(b, p, len)) return false;
  const uint64_t bytes = uint64_t(len) * (wide ? 2 : 1);
  if (bytes > b.size() - p) return false;
  out.wide = wide;
  out.text.clear();
  if (wide) {
    out.text.reserve(len);
    for (uint32_t i = 0; i < len; ++i) out.text.push_back(char16_t(b[p + 2 * i] | b[p + 2 * i + 1] << 8));
  } else {
    out.text = AnsiToWide(std::string(b.begin() + p, b.begin() + p + len));
  }
  pos = p + static_cast<size_t>(bytes);
  return true;
}

void WriteArchiveString(std::vector<uint8_t>& out, const std::u16string& text) {
  out.insert(out.end(), {0xFF, 0xFE, 0xFF});
  const size_t len = text.size();
  if (len < 0xFF) {
    Put(out, uint32_t(len), 1);
  } else if (len < 0xFFFE) {
    Put(out, 0xFF, 1);
    Put(out, uint32_t(len), 2);
  } else {
    Put(out, 0xFFFFFF, 3);
    Put(out, uint32_t(len), 4);
  }
  for (char16_t c : text) Put(out, c, 2);
}

bool ReadSwfViewContents(std::span<const uint8_t> b, SwfViewContents& out) {
  size_t pos = 0;
  uint32_t n = 0;
  if (!ReadArchiveString(b, pos, out.movie) || !Take(b, pos, 4, n) || n > b.size() - pos) return false;
  out.swf.assign(b.begin() + pos, b.begin() + pos + n);
  pos += n;
  if (!Take(b, pos, 4, n) || n > b.size() - pos) return false;
  out.picture.assign(b.begin() + pos, b.begin() + pos + n);
  return true;
}

std::vector<uint8_t> WriteSwfViewContents(const SwfViewContents& c) {
  std::vector<uint8_t> out;
  WriteArchiveString(out, c.movie.text);
  Put(out, uint32_t(c.swf.size()), 4);
  out.insert(out.end(), c.swf.begin(), c.swf.end());
  Put(out, uint32_t(c.picture.size()), 4);
  out.insert(out.end(), c.picture.begin(), c.picture.end());
  return out;
}

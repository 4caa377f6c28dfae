/*
 * Turns the bytes of a movie file into a SwfMovie and writes a small movie back from one. Reading
 * checks the signature, inflates the body when it is compressed, takes size, rate and frame count
 * from the header, then walks the tags while counting ShowFrame tags, which tells the frame a
 * label or an action belongs to. ReadActions follows the first frame's actions with a small stack
 * to find variables set to constants. The writer emits the same layout, uncompressed, so that the
 * reader can take it back.
 */
#include "platform/flash/SwfMovie.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/base/ByteOrder.h"
#include "platform/codepage/CodePage.h"

using platform::base::Le16At;
using platform::base::Le32At;
using platform::base::Put16;
using platform::base::Put32;

namespace platform::flash {

namespace {

// Movies of version 6 and later hold UTF-8; older ones single bytes, which
// pass through as the characters of their own value.
std::u16string Widen(const std::string& utf8) {
  return codepage::Utf8ToUtf16(utf8, codepage::Malformed::kPassThrough);
}

std::string Ascii(double v) {
  // Whole numbers print without a fraction, so a pushed 42.0 becomes "42"; the limit of 1e15 keeps
  // the cast within int64_t.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(int64_t(v));
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

// The first frame's actions: constant pools, pushes of constants and
// SetVariable. Anything else empties the stack (its value is unknown).
void ReadActions(std::span<const uint8_t> a, SwfMovie& movie) {
  std::vector<std::string> pool, stack;
  size_t at = 0;
  while (at < a.size() && a[at] != 0) {
    uint8_t code = a[at++];
    std::span<const uint8_t> body;
    if (code >= 0x80) {
      if (at + 2 > a.size()) return;
      size_t len = Le16At(a, at);
      at += 2;
      if (len > a.size() - at) return;
      body = a.subspan(at, len);
      at += len;
    }
    // Takes a zero-terminated string at p and moves p past the zero. Without a zero inside the
    // body it fails and leaves p alone.
    auto str = [&](size_t& p, std::string& out) {
      size_t end = p;
      while (end < body.size() && body[end] != 0) ++end;
      if (end >= body.size()) return false;
      out.assign(reinterpret_cast<const char*>(body.data()) + p, end - p);
      p = end + 1;
      return true;
    };
    if (code == 0x88) {  // ConstantPool
      pool.clear();
      if (body.size() < 2) return;
      size_t n = Le16At(body, 0), p = 2;
      for (size_t i = 0; i < n; ++i) {
        std::string s;
        if (!str(p, s)) return;
        pool.push_back(std::move(s));
      }
    } else if (code == 0x96) {  // Push
      size_t p = 0;
      while (p < body.size()) {
        uint8_t type = body[p++];
        std::string v;
        bool known = true;
        switch (type) {
          case 0: known = str(p, v); break;
          case 1:
            if (p + 4 > body.size()) return;
            { float f; uint32_t u = Le32At(body, p); std::memcpy(&f, &u, 4); v = Ascii(f); }
            p += 4;
            break;
          case 5:
            if (p + 1 > body.size()) return;
            v = body[p++] ? "true" : "false";
            break;
          case 6:
            if (p + 8 > body.size()) return;
            {  // high word first
              // 1.0 (0x3FF0000000000000) is stored as 00 00 F0 3F 00 00 00 00: each word is
              // little-endian, but the upper one is in front.
              uint64_t u = uint64_t(Le32At(body, p)) << 32 | Le32At(body, p + 4);
              double d;
              std::memcpy(&d, &u, 8);
              v = Ascii(d);
            }
            p += 8;
            break;
          case 7:
            if (p + 4 > body.size()) return;
            v = std::to_string(int32_t(Le32At(body, p)));
            p += 4;
            break;
          case 8:
            if (p + 1 > body.size()) return;
            if (body[p] >= pool.size()) return;
            v = pool[body[p++]];
            break;
          case 9:
            if (p + 2 > body.size()) return;
            if (Le16At(body, p) >= pool.size()) return;
            v = pool[Le16At(body, p)];
            p += 2;
            break;
          case 2: case 3: v = ""; break;      // null, undefined
          // A register's content is not tracked, so its push ends the reading; variables found
          // before it stay.
          case 4: if (p + 1 > body.size()) return; ++p; known = false; break;  // register
          default: return;
        }
        if (!known) return;
        if (stack.size() < 4096) stack.push_back(std::move(v));
      }
    } else if (code == 0x1D) {  // SetVariable
      if (stack.size() < 2) return;
      std::string value = stack.back();
      stack.pop_back();
      std::string name = stack.back();
      stack.pop_back();
      // Appended without looking for the name, so a variable set twice appears twice, in the order
      // of the actions.
      movie.variables.emplace_back(Widen(name), Widen(value));
    } else {
      stack.clear();
    }
  }
}

}  // namespace

bool ReadSwfMovie(std::span<const uint8_t> bytes, SwfMovie& movie, size_t maxBytes) {
  movie = SwfMovie();
  if (bytes.size() < 8 || bytes[1] != 'W' || bytes[2] != 'S' || (bytes[0] != 'F' && bytes[0] != 'C'))
    return false;
  movie.compressed = bytes[0] == 'C';
  movie.version = bytes[3];
  const size_t length = Le32At(bytes, 4);
  std::vector<uint8_t> inflated;
  std::span<const uint8_t> body = bytes.subspan(8);
  if (movie.compressed) {
    // The length counts the 8 header bytes; a smaller one would wrap around in the subtraction
    // below.
    if (length < 8) return false;
    size_t want = std::min(length - 8, maxBytes);
    inflated.resize(want);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(body.data());
    z.avail_in = uInt(std::min(body.size(), size_t(UINT32_MAX)));
    z.next_out = inflated.data();
    z.avail_out = uInt(want);
    int rc = inflate(&z, Z_FINISH);
    size_t got = want - z.avail_out;
    inflateEnd(&z);
    // Z_BUF_ERROR means that the input ran out or the output is full, so a cut stream still gives
    // what was inflated before the cut.
    if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) return false;
    inflated.resize(got);
    body = inflated;
  }
  // RECT: 5-bit field size, then four fields.
  if (body.empty()) return false;
  const unsigned nbits = body[0] >> 3;
  // Rounds the bit count up to bytes: 16-bit fields need 5 + 64 = 69 bits, so 9 bytes.
  const size_t rectBytes = (5 + 4 * nbits + 7) / 8;
  if (body.size() < rectBytes + 4) return false;
  auto bits = [&](size_t from, unsigned n) {
    int64_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
      size_t bit = from + i;
      v = v << 1 | ((body[bit / 8] >> (7 - bit % 8)) & 1);
    }
    // Fields are signed: a set top bit means subtracting 2^n, so 16 bits of ones give 65535 -
    // 65536 = -1.
    if (n && (v >> (n - 1)) & 1) v -= int64_t(1) << n;
    return v;
  };
  int64_t xmin = bits(5, nbits), xmax = bits(5 + nbits, nbits);
  int64_t ymin = bits(5 + 2 * nbits, nbits), ymax = bits(5 + 3 * nbits, nbits);
  movie.width = int((xmax - xmin) / 20);
  movie.height = int((ymax - ymin) / 20);
  // Fixed point with the fraction byte first: 0x80 0x0C is 12 + 128 / 256 = 12.5.
  movie.frameRate = body[rectBytes + 1] + body[rectBytes] / 256.0;
  movie.frameCount = int(Le16At(body, rectBytes + 2));

  size_t at = rectBytes + 4;
  int frame = 1;
  while (at + 2 <= body.size()) {
    uint32_t head = Le16At(body, at);
    at += 2;
    // Ten bits of code above six bits of length; 0x0040 is code 1 with no body, and a length of
    // 0x3F says that 32 bits of length follow.
    uint32_t code = head >> 6;
    size_t len = head & 0x3F;
    if (len == 0x3F) {
      if (at + 4 > body.size()) break;
      len = Le32At(body, at);
      at += 4;
    }
    // Compared with what is left instead of adding len to at, so a huge len cannot wrap past the
    // test.
    if (len > body.size() - at) break;
    std::span<const uint8_t> tag = body.subspan(at, len);
    at += len;
    if (code == 0) break;
    if (code == 1) ++frame;  // ShowFrame
    if (code == 9 && len >= 3) movie.background = uint32_t(tag[0]) << 16 | uint32_t(tag[1]) << 8 | tag[2];
    if (code == 43) {  // FrameLabel
      size_t end = 0;
      while (end < tag.size() && tag[end]) ++end;
      // emplace leaves an existing entry alone, so a repeated label keeps its first frame.
      movie.labels.emplace(std::string(reinterpret_cast<const char*>(tag.data()), end), frame);
    }
    if (code == 12 && frame == 1) ReadActions(tag, movie);
  }
  return true;
}

}  // namespace platform::flash

namespace platform::flash {

namespace {

// Uses the long form for short bodies too, so a tag head is 6 bytes whatever the size.
void Tag(std::vector<uint8_t>& out, uint32_t code, const std::vector<uint8_t>& body) {
  Put16(out, code << 6 | 0x3F);
  Put32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

std::string Utf8Of(const std::u16string& s) {
  return codepage::Utf16ToUtf8(s, codepage::Malformed::kPassThrough);
}

}  // namespace

// frameCount and compressed are not consulted: there is one frame for each label, and one frame
// when there are no labels. Labels are put on frames 1, 2, 3 in the order of their numbers, so
// labels on 2 and 5 land on 1 and 2.
std::vector<uint8_t> WriteSwfMovie(const SwfMovie& movie) {
  std::vector<uint8_t> body;
  // RECT with 16-bit fields: 0, width, 0, height in twips.
  {
    const unsigned n = 16;
    uint64_t acc = 0;
    int bits = 0;
    std::vector<uint8_t> rect;
    auto put = [&](uint32_t v, unsigned k) {
      for (int i = int(k) - 1; i >= 0; --i) {
        acc = acc << 1 | ((v >> i) & 1);
        if (++bits == 8) rect.push_back(uint8_t(acc)), acc = 0, bits = 0;
      }
    };
    put(n, 5);
    put(0, n), put(uint32_t(movie.width * 20) & 0xFFFF, n), put(0, n), put(uint32_t(movie.height * 20) & 0xFFFF, n);
    // 69 bits leave 5 in the last byte; they move to the top and 3 zero bits follow.
    if (bits) rect.push_back(uint8_t(acc << (8 - bits)));
    body.insert(body.end(), rect.begin(), rect.end());
  }
  const double rate = movie.frameRate > 0 ? movie.frameRate : 12;
  body.push_back(uint8_t(int(rate * 256) & 0xFF));
  body.push_back(uint8_t(int(rate)));
  std::vector<std::pair<std::string, int>> labels(movie.labels.begin(), movie.labels.end());
  std::sort(labels.begin(), labels.end(), [](auto& a, auto& b) { return a.second < b.second; });
  const int frames = std::max<int>(1, int(labels.size()));
  Put16(body, uint32_t(frames));
  if (movie.background) {
    uint32_t c = *movie.background;
    Tag(body, 9, {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  }
  if (!movie.variables.empty()) {
    std::vector<uint8_t> actions;
    for (const auto& [name, value] : movie.variables) {
      std::vector<uint8_t> push;
      for (const std::u16string* s : {&name, &value}) {
        push.push_back(0);
        std::string u = Utf8Of(*s);
        push.insert(push.end(), u.begin(), u.end());
        push.push_back(0);
      }
      actions.push_back(0x96);
      Put16(actions, uint32_t(push.size()));
      actions.insert(actions.end(), push.begin(), push.end());
      actions.push_back(0x1D);
    }
    actions.push_back(0);
    // Written ahead of the first ShowFrame, since the reader takes actions from frame 1 alone.
    Tag(body, 12, actions);
  }
  for (int f = 0; f < frames; ++f) {
    if (size_t(f) < labels.size()) {
      std::vector<uint8_t> name(labels[size_t(f)].first.begin(), labels[size_t(f)].first.end());
      name.push_back(0);
      Tag(body, 43, name);
    }
    Put16(body, 1 << 6);  // ShowFrame
  }
  Put16(body, 0);  // End
  std::vector<uint8_t> out = {'F', 'W', 'S', uint8_t(movie.version > 0 ? movie.version : 8)};
  Put32(out, uint32_t(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace platform::flash

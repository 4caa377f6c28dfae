/*
 * Text in 8-bit code pages is converted through tables, one per code page, built at first use and
 * then kept for the life of the process. Windows-1252 comes from a constant array; the other pages
 * are filled by asking iconv for one character at a time, so iconv plays no part once a table
 * exists. UTF-8 uses no table: SequenceAt decodes and AppendUtf8 encodes by arithmetic. The state
 * shared by all callers is the table cache, guarded by a mutex, and the active code page, an
 * atomic number.
 */
#include "platform/codepage/CodePage.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform::codepage {
namespace {

constexpr char16_t kNoChar = 0xFFFF;  // marks a byte sequence without a mapping

// The upper half of Windows-1252. Windows maps the five unassigned bytes to
// the C1 controls of the same value; so do we.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One code page as tables: the single bytes, the two-byte characters (for
// the double-byte pages) and the way back.
struct Table {
  int codePage = 0;
  std::array<char16_t, 256> single{};
  std::array<bool, 256> lead{};
  // Indexed by lead * 256 + trail, the same number that back stores for a pair: in 932 the bytes
  // 82 A0 are entry 0x82A0.
  std::vector<char16_t> dbcs;  // 256 x 256 by lead and trail byte, empty for single-byte pages
  std::unordered_map<char16_t, uint16_t> back;  // a value above 0xFF is lead << 8 | trail
};

bool IsDbcsPage(int cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

// In 932 the bytes A0 to DF between the two lead ranges are no leads; half-width katakana such as
// B1 are single bytes there.
bool IsLeadOf(int cp, int b) {
  if (cp == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (IsDbcsPage(cp)) return b >= 0x81 && b <= 0xFE;
  return false;
}

// Converts a few bytes to one UTF-16 character with iconv, kNoChar when the
// bytes are not exactly one character of the code page.
char16_t ConvertOne(iconv_t cd, const char* bytes, size_t n) {
  // Puts the converter back in its initial state, so that nothing left from the previous bytes,
  // which may have failed, leaks into this character.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char16_t out[4] = {};
  char* in = const_cast<char*>(bytes);
  size_t inLeft = n;
  char* o = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return kNoChar;
  iconv(cd, nullptr, nullptr, &o, &outLeft);  // flush a character held back for composition
  // Without the flush above, a held-back letter would count as 0 units here and be taken as
  // unmapped. With one unit written, outLeft is 6 of 8 bytes, which gives 1.
  size_t units = (sizeof out - outLeft) / 2;
  return units == 1 ? out[0] : kNoChar;
}

// Fills the upper half and the pairs. When iconv lacks the code page the table stays as BuildTable
// left it: upper bytes unmapped, no lead bytes and dbcs empty. A lead flag is set only after dbcs
// has its full size, and ToUtf16 relies on that when it indexes dbcs.
void FillFromIconv(Table& t) {
  std::string name = "CP" + std::to_string(t.codePage);
  // The byte order is named because plain UTF-16 may make iconv write a byte order mark, which
  // would count as a second unit in ConvertOne.
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (int b = 0x80; b < 256; ++b) {
    if (IsLeadOf(t.codePage, b)) continue;
    char c = static_cast<char>(b);
    t.single[b] = ConvertOne(cd, &c, 1);
  }
  if (IsDbcsPage(t.codePage)) {
    t.dbcs.assign(256 * 256, kNoChar);
    for (int lead = 0x81; lead < 256; ++lead) {
      if (!IsLeadOf(t.codePage, lead)) continue;
      t.lead[lead] = true;
      // Trail bytes below 0x40 are not tried, so such pairs keep kNoChar.
      for (int trail = 0x40; trail < 256; ++trail) {
        char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        t.dbcs[lead * 256 + trail] = ConvertOne(cd, pair, 2);
      }
    }
  }
  iconv_close(cd);
}

std::unique_ptr<Table> BuildTable(int cp) {
  auto t = std::make_unique<Table>();
  t->codePage = cp;
  for (int b = 0; b < 0x80; ++b) t->single[b] = static_cast<char16_t>(b);
  for (int b = 0x80; b < 256; ++b) t->single[b] = kNoChar;
  if (cp == kWindows1252) {
    for (int b = 0x80; b < 0xA0; ++b) t->single[b] = kCp1252High[b - 0x80];
    for (int b = 0xA0; b < 256; ++b) t->single[b] = static_cast<char16_t>(b);
  } else {
    FillFromIconv(*t);
  }
  // Counting down lets the lowest byte win when several map to one character, as later writes
  // replace earlier ones.
  for (int b = 255; b >= 0; --b)
    if (t->single[b] != kNoChar) t->back[t->single[b]] = static_cast<uint16_t>(b);
  // Pairs only add characters that back lacks, so a single byte is preferred to a pair, and the
  // lowest pair to a higher one.
  for (size_t i = 0; i < t->dbcs.size(); ++i)
    if (t->dbcs[i] != kNoChar && !t->back.count(t->dbcs[i])) t->back[t->dbcs[i]] = static_cast<uint16_t>(i);
  return t;
}

// The reference outlives the lock: tables are never erased or changed once built, and the map
// holds pointers, so new entries do not move them. Building happens under the lock, so a second
// thread waits instead of building the same table.
const Table& TableFor(int cp) {
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<Table>> tables;
  if (!IsSupported(cp) || cp == kUtf8) cp = kWindows1252;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = tables[cp];
  if (!slot) slot = BuildTable(cp);
  return *slot;
}

int CodePageFromEnvironment() {
  const char* v = std::getenv("FENWRIGHT_CODEPAGE");
  if (!v || !*v) return kWindows1252;
  char* end = nullptr;
  long cp = std::strtol(v, &end, 10);
  // The whole value must be a number: "1251x" stops at the x and gives 1252, as does text without
  // digits.
  if (*end != '\0' || !IsSupported(static_cast<int>(cp))) return kWindows1252;
  return static_cast<int>(cp);
}

// The environment is read once, on the first call; later changes to the variable have no effect.
std::atomic<int>& ActiveSlot() {
  static std::atomic<int> active{CodePageFromEnvironment()};
  return active;
}

// Surrogates are not refused but written as three bytes, which kPassThrough needs. For example,
// U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

int ActiveCodePage() { return ActiveSlot().load(); }

// An unsupported number selects 1252; it does not keep the previous choice.
void SetActiveCodePage(int codePage) { ActiveSlot().store(IsSupported(codePage) ? codePage : kWindows1252); }

bool IsSupported(int cp) { return cp == 874 || IsDbcsPage(cp) || (cp >= 1250 && cp <= 1258) || cp == kUtf8; }

bool IsDoubleByte(int codePage) { return IsDbcsPage(codePage); }

bool IsLeadByte(int codePage, uint8_t byte) {
  // Answers for single-byte pages without building their table.
  if (!IsDbcsPage(codePage)) return false;
  return TableFor(codePage).lead[byte];
}

std::u16string ToUtf16(std::string_view text, int codePage) {
  if (codePage == kUtf8) return Utf8ToUtf16(text);
  const Table& t = TableFor(codePage);
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    char16_t c = t.single[b];
    if (t.lead[b]) {
      c = kNoChar;
      // A pair consumes both bytes even when it has no mapping, so 81 FF in 936 gives one "?". A
      // lead byte at the very end also gives one.
      if (i + 1 < text.size()) c = t.dbcs[b * 256 + static_cast<uint8_t>(text[++i])];
    }
    out += c == kNoChar ? u'?' : c;
  }
  return out;
}

std::string FromUtf16(std::u16string_view text, int codePage, bool* lossy) {
  if (lossy) *lossy = false;
  if (codePage == kUtf8) return Utf16ToUtf8(text);
  const Table& t = TableFor(codePage);
  std::string out;
  out.reserve(text.size());
  // Works by code unit, and no table holds surrogates, so a character beyond U+FFFF becomes two
  // question marks.
  for (char16_t c : text) {
    auto it = t.back.find(c);
    if (it == t.back.end()) {
      out += '?';
      if (lossy) *lossy = true;
    } else if (it->second > 0xFF) {
      out += static_cast<char>(it->second >> 8);
      out += static_cast<char>(it->second & 0xFF);
    } else {
      out += static_cast<char>(it->second);
    }
  }
  return out;
}

namespace {

// The length of the UTF-8 sequence that begins at s[i], and its code point;
// 0 when the bytes there begin no complete sequence. Strict, it is 0 also
// for a byte after the lead that is no continuation byte, an overlong form,
// a surrogate and a code point beyond U+10FFFF.
int SequenceAt(std::string_view s, size_t i, bool strict, uint32_t& cp) {
  auto b = static_cast<uint8_t>(s[i]);
  // The top bits of the lead byte give the length: E2 >> 4 is 14, so 3 bytes. A continuation byte
  // or F8 and above matches nothing and gives 0.
  int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  // Checked before the loop, so that no byte past the end is read.
  bool ok = n > 0 && i + n <= s.size();
  for (int k = 1; ok && k < n; ++k) {
    auto c = static_cast<uint8_t>(s[i + k]);
    if (strict && (c & 0xC0) != 0x80)
      ok = false;
    else
      cp = (cp << 6) | (c & 0x3F);
  }
  // The smallest code point that needs n bytes. C0 AF decodes to 0x2F, below 0x80, and is
  // therefore overlong.
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (strict && ok && (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
  return ok ? n : 0;
}

}  // namespace

bool IsUtf8(std::string_view s) {
  uint32_t cp;
  for (size_t i = 0; i < s.size();) {
    const int n = SequenceAt(s, i, true, cp);
    if (n == 0) return false;
    i += size_t(n);
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view s, Malformed malformed) {
  const bool strict = malformed == Malformed::kReplace;
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    uint32_t cp;
    const int n = SequenceAt(s, i, strict, cp);
    if (n == 0) {
      out += strict ? u'\xFFFD' : static_cast<char16_t>(static_cast<uint8_t>(s[i]));
      // Only one byte is skipped, so the cut sequence E2 82 yields two U+FFFD.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give
      // DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += size_t(n);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s, Malformed malformed) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    // Pairs must be tested first, because the lone surrogate test below also matches a high
    // surrogate that has its partner.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF && malformed == Malformed::kReplace) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace platform::codepage

/*
 * Turns text into percent escapes, XML entities and hex digits, and reads the first two back.
 * UrlEscape keeps letters of every script and writes other units up to 0xFF as one byte, and
 * UrlUnescape reads single bytes. UrlEncodeUtf8 keeps ASCII letters and digits only and writes
 * UTF-8 sequences, which UrlDecodeUtf8 reassembles. Both pairs treat 0x99 specially, so an encoder
 * has to be matched with its own decoder. Apart from constant tables, the one shared object is a
 * locale made on first use.
 */
#include "shared/Encoding.h"

#include "platform/base/Escape.h"
#include "shared/StringUtil.h"
#include "shared/TextConversion.h"

#include <locale.h>
#include <wctype.h>

#include <array>

namespace {

// Row n-1 describes a sequence of n bytes. leadValue is the marker set in the first byte, shift
// counts the payload bits that the following bytes carry, and largest is the highest value that
// fits. Decoding also uses largest as a mask to strip the marker bits.
struct Utf8Row {
  uint32_t leadMask, leadValue, shift, largest, smallest;
};

// UTF-8 as RFC 2279 has it: up to six bytes and 31 bits.
constexpr std::array<Utf8Row, 6> kUtf8Rows = {{
    {0x80, 0x00, 0, 0x7F, 0x0},
    {0xE0, 0xC0, 6, 0x7FF, 0x80},
    {0xF0, 0xE0, 12, 0xFFFF, 0x800},
    {0xF8, 0xF0, 18, 0x1FFFFF, 0x10000},
    {0xFC, 0xF8, 24, 0x3FFFFFF, 0x200000},
    {0xFE, 0xFC, 30, 0x7FFFFFFF, 0x4000000},
}};

// One character and its escaped spelling, used in both directions by XmlEscape and XmlUnescape, so
// a new entry is written and read back alike.
struct Entity {
  char16_t c;
  const char16_t* text;
};

// The order is the order of matching.
constexpr std::array<Entity, 7> kEntities = {{
    {u'"', u"&quot;"},
    {u'\'', u"&apos;"},
    {u'&', u"&amp;"},
    {u'<', u"&lt;"},
    {u'>', u"&gt;"},
    {u'=', u"&eq;"},
    {u'\x0B', u"&#x0B;"},
}};

// In Windows-1252 the byte 0x99 is the trade mark sign, and these are the UTF-8 bytes of that
// sign, U+2122. Taken as a plain code unit, 0x99 would give %C2%99 instead.
const std::u16string kTradeMarkEscape = u"%E2%84%A2";

// Letters, digits and white space in every script, as the C library's
// UTF-8 locale classifies them.
locale_t Utf8Locale() {
  // Made once and kept for the life of the process. newlocale returns 0 when the locale is not
  // available, and the callers then fall back to ASCII rules.
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return loc;
}

bool IsWideAlnum(char16_t c) {
  // Half of a surrogate pair is no letter by itself, so it goes on to be escaped.
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (locale_t loc = Utf8Locale()) return iswalnum_l(c, loc);
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsWideSpace(char16_t c) {
  if (locale_t loc = Utf8Locale()) return iswspace_l(c, loc);
  return c == u' ' || (c >= 9 && c <= 13);
}

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsUpperHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

void AppendAscii(std::u16string& out, const std::string& ascii) { out.append(ascii.begin(), ascii.end()); }

std::string NarrowAscii(const std::u16string& ascii) { return std::string(ascii.begin(), ascii.end()); }

// The text up to its first zero code unit.
std::u16string_view UpToNul(const std::u16string& text) { return std::u16string_view(text.c_str()); }

// pos must not lie past the end of the text, or substr throws.
bool MatchesNoCase(const std::u16string& text, size_t pos, const std::u16string& what) {
  return platform::base::StartsWithNoCase(std::u16string_view(text).substr(pos), what);
}

// Percent-escaped UTF-8 of one code unit, as the URL byte table and the
// UTF-8 rows have it.
void AppendUtf8Escapes(std::u16string& out, char16_t c) {
  if (c == 0x99) {
    out += kTradeMarkEscape;
    return;
  }
  // The search needs no bound: a code unit is at most 0xFFFF, so it stops at the three-byte row at
  // the latest.
  size_t row = 0;
  while (kUtf8Rows[row].largest < c) ++row;
  const Utf8Row& r = kUtf8Rows[row];
  // The top bits go out with the marker, then six bits at a time with 0x80 set. For 0xE9 the shift
  // is 6: 0xE9 >> 6 is 3, giving C3, and the low bits 0x29 give A9, so the text gains %C3%A9. Each
  // half of a surrogate pair gets its own three-byte sequence.
  AppendAscii(out, PercentEscapeChar(((c >> r.shift) | r.leadValue) & 0xFF));
  for (int shift = static_cast<int>(r.shift) - 6; shift >= 0; shift -= 6)
    AppendAscii(out, PercentEscapeChar(((c >> shift) & 0x3F) | 0x80));
}

// Values above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper part
// 0x3D gives D83D and lower ten bits 0x200 give DE00. The five- and six-byte forms can exceed
// 0x10FFFF, which UTF-16 cannot hold, so those yield U+FFFD.
void AppendCodePoint(std::u16string& out, uint32_t value) {
  if (value <= 0xFFFF) {
    out += static_cast<char16_t>(value);
  } else if (value <= 0x10FFFF) {
    value -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (value >> 10));
    out += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
  } else {
    out += u'\xFFFD';
  }
}

// Decodes one "%XX" sequence of UTF-8 bytes at pos; returns the characters
// consumed.
size_t DecodeUtf8Escape(const std::u16string& text, size_t pos, std::u16string& out) {
  const char16_t* begin = text.data();
  const char16_t* end = begin + text.size();
  // The caller has already checked that a complete escape stands at pos.
  int lead = HexPairValue(text[pos + 1], text[pos + 2]);
  int n = Utf8SequenceLength(static_cast<uint8_t>(lead));
  uint64_t acc = 0;
  for (int i = 1; i < n; ++i) {
    // Every escaped byte takes three characters, so byte i of the sequence starts 3 * i further
    // on.
    size_t at = pos + 3 * i;
    if (at < text.size() && IsPercentHexEscape(begin + at, end)) {
      int b = HexPairValue(text[at + 1], text[at + 2]);
      // Exactly one leading one bit marks a continuation byte, which adds six bits to the value.
      if (Utf8SequenceLength(static_cast<uint8_t>(b)) == 1) {
        acc = acc * 64 + (b & 0x3F);
        continue;
      }
    }
    // A missing or unsuitable continuation cuts the sequence to the bytes read so far, so decoding
    // resumes at the text that did not fit.
    n = i;
    break;
  }
  // An ASCII byte counts 0 leading ones and a stray continuation byte 1. Both use the one-byte
  // row, so at least three characters are consumed and the caller's loop advances.
  if (n < 2) n = 1;
  const Utf8Row& r = kUtf8Rows[n - 1];
  // For %C3%A9, acc is 0x29, and 0xC3 << 6 is 0x30C0, which the mask 0x7FF cuts to 0xC0; together
  // they give 0xE9. The shift is done in 64 bits because a six-byte lead moves up by 30.
  uint64_t value = acc | (r.largest & (static_cast<uint64_t>(lead) << r.shift));
  AppendCodePoint(out, static_cast<uint32_t>(value));
  return 3 * static_cast<size_t>(n);
}

// A numeric character reference "&#x..;" or "&#..;" at pos: its code unit
// and length, or length 0.
size_t MatchCharReference(const std::u16string& text, size_t pos, char16_t& c) {
  // Skips the "&#" that the caller has seen. For "&#xe9;" the digits give 14 * 16 + 9 = 233 and
  // the returned length is 6.
  size_t i = pos + 2;
  bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
  if (hex) ++i;
  uint32_t value = 0;
  size_t digits = 0;
  // Six digits at most keep the value far from overflow; a longer run fails the semicolon test
  // below.
  for (; i < text.size() && digits < 6; ++i, ++digits) {
    char16_t d = text[i];
    if (hex ? !IsHexDigit(d) : !(d >= u'0' && d <= u'9')) break;
    value = value * (hex ? 16 : 10) + HexValue(d);
  }
  if (digits == 0 || i >= text.size() || text[i] != u';' || value > 0xFFFF) return 0;
  c = static_cast<char16_t>(value);
  return i + 1 - pos;
}

}  // namespace

std::string PercentEscapeChar(unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Only the low byte is written, so a larger value cannot index past the digit table.
  value &= 0xFF;
  return std::string{'%', kDigits[value / 16], kDigits[value % 16]};
}

bool IsPercentHexEscape(const char16_t* pos, const char16_t* end) {
  // The distance is tested first, so all three reads stay before end.
  return end - pos >= 3 && pos[0] == u'%' && IsHexDigit(pos[1]) && IsHexDigit(pos[2]);
}

bool IsPercentHexEscape(const char* pos, const char* end) {
  return end - pos >= 3 && pos[0] == '%' && IsHexDigit(static_cast<unsigned char>(pos[1])) &&
         IsHexDigit(static_cast<unsigned char>(pos[2]));
}

int HexPairValue(char16_t high, char16_t low) { return HexValue(high) * 16 + HexValue(low); }

// 0x41 gives 0, the continuation byte 0xA9 gives 1 and the lead byte 0xE2 gives 3.
int Utf8SequenceLength(uint8_t byte) {
  int n = 0;
  while (n < 6 && (byte & (0x80 >> n))) ++n;
  return n;
}

std::u16string UrlEscape(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : UpToNul(text)) {
    // The order of the tests matters. Letters are taken before the single-byte branch, so 0xE9
    // stays as it is where the locale calls it a letter, and 0x99 must be caught before that
    // branch too. White space of any kind becomes %20, so a tab comes back as a blank.
    if (IsWideAlnum(c))
      out += c;
    else if (IsWideSpace(c))
      out += u"%20";
    else if (c == 0x99)
      out += kTradeMarkEscape;
    else if (c <= 0xFF)
      AppendAscii(out, PercentEscapeChar(c));
    else
      AppendUtf8Escapes(out, c);  // punctuation of other scripts
  }
  return out;
}

std::string UrlEscape(const std::string& text) { return WideToAnsi(UrlEscape(AnsiToWide(text))); }

std::u16string UrlUnescape(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    // The trade mark sign comes first, so that UrlEscape's "%E2%84%A2" for
    // 0x99 comes back as 0x99 and not as three bytes.
    if (text[i] == u'%' && MatchesNoCase(text, i, kTradeMarkEscape)) {
      out += char16_t(0x99);
      i += kTradeMarkEscape.size();
    } else if (text[i] == u'%' && i + 2 < text.size() && IsUpperHexDigit(text[i + 1]) &&
               IsUpperHexDigit(text[i + 2])) {
      // Each escape gives one code unit, with no joining into UTF-8. Only uppercase digits count,
      // so "%e9" is copied as it stands.
      out += static_cast<char16_t>(HexPairValue(text[i + 1], text[i + 2]));
      i += 3;
    } else {
      // A plus sign stands for a blank here. A real plus survives because UrlEscape writes it as
      // %2B.
      out += text[i] == u'+' ? u' ' : text[i];
      ++i;
    }
  }
  return out;
}

std::string UrlUnescape(const std::string& text) { return WideToAnsi(UrlUnescape(AnsiToWide(text))); }

std::u16string UrlEncodeUtf8(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : UpToNul(text)) {
    // The ranges are spelled out rather than asked of the locale, so the result is pure ASCII. The
    // 8-bit overload relies on this when it narrows by plain copying.
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
      out += c;
    else if (c < 0x80)
      AppendAscii(out, PercentEscapeChar(c));
    else
      AppendUtf8Escapes(out, c);
  }
  return out;
}

std::string UrlEncodeUtf8(const std::string& text) { return NarrowAscii(UrlEncodeUtf8(AnsiToWide(text))); }

std::string UrlEncodeUtf8(const char* text) {
  // The null test is needed because std::string cannot be built from a null pointer.
  return text ? UrlEncodeUtf8(std::string(text)) : std::string();
}

std::u16string UrlDecodeUtf8(const std::u16string& text) {
  std::u16string out;
  const char16_t* begin = text.data();
  const char16_t* end = begin + text.size();
  for (size_t i = 0; i < text.size();) {
    // Tested before the general escape, which would decode these bytes to U+2122 and not to 0x99.
    // Unlike in UrlUnescape, a plus sign stays a plus and hex digits of either case are accepted.
    if (text[i] == u'%' && MatchesNoCase(text, i, kTradeMarkEscape)) {
      out += char16_t(0x99);
      i += kTradeMarkEscape.size();
    } else if (IsPercentHexEscape(begin + i, end)) {
      i += DecodeUtf8Escape(text, i, out);
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string UrlDecodeUtf8(const std::string& text) { return WideToAnsi(UrlDecodeUtf8(AnsiToWide(text))); }

std::string UrlDecodeUtf8(const char* text) {
  return text ? UrlDecodeUtf8(std::string(text)) : std::string();
}

std::u16string XmlEscape(const std::u16string& text) {
  // XML's own entities, then the house's (= and the vertical tab) and
  // references for everything past ASCII.
  auto house = [](std::u16string& out, char16_t c) {
    static const char kHex[] = "0123456789abcdef";
    // The table comes before the ASCII test, which would otherwise let "=" and the vertical tab
    // through unchanged.
    for (const Entity& e : kEntities)
      if (e.c == c) {
        out += e.text;
        return;
      }
    if (c < 0x80) {
      out += c;
      return;
    }
    std::u16string digits;
    // Digits are found from the lowest upward and put in front: 0xE9 gives 9, then e, hence
    // "&#xe9;". c is at least 0x80 here, so there is always a digit.
    for (unsigned v = c; v; v >>= 4) digits.insert(digits.begin(), char16_t(kHex[v & 15]));
    out += u"&#x" + digits + u";";
  };
  return platform::base::EscapeXml<std::u16string>(UpToNul(text), {.keepControls = true}, house);
}

std::string XmlEscape(const std::string& text) { return WideToAnsi(XmlEscape(AnsiToWide(text))); }

// One pass, never rescanning its output, so "&amp;lt;" gives "&lt;" and not "<".
std::u16string XmlUnescape(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != u'&') {
      out += text[i++];
      continue;
    }
    const Entity* entity = nullptr;
    for (const Entity& e : kEntities)
      if (text.compare(i, std::char_traits<char16_t>::length(e.text), e.text) == 0) {
        entity = &e;
        break;
      }
    char16_t c = 0;
    if (entity) {
      out += entity->c;
      i += std::char_traits<char16_t>::length(entity->text);
    } else if (i + 1 < text.size() && text[i + 1] == u'#') {
      // When no reference matches, only the ampersand is copied and the scan moves one character,
      // leaving the rest as ordinary text.
      size_t n = MatchCharReference(text, i, c);
      if (n)
        out += c;
      else
        out += u'&';
      i += n ? n : 1;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string XmlUnescape(const std::string& text) { return WideToAnsi(XmlUnescape(AnsiToWide(text))); }

bool IsCp1252Punctuation(char16_t c) {
  switch (c) {
    case 0x2013:
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2020:
    case 0x2021:
    case 0x2022:
    case 0x2024:
    case 0x2025:
    case 0x2026:
    case 0x2122:
      return true;
    default:
      return false;
  }
}

bool HasCharsAboveLatin1(const std::u16string& text, bool allowPunctuation) {
  for (char16_t c : UpToNul(text))
    if (c > 0xFF && !(allowPunctuation && IsCp1252Punctuation(c))) return true;
  return false;
}

bool HasCharsAboveLatin1(const std::string&, bool) { return false; }

char16_t FoldSmartQuote(char16_t c) { return c == 0x92 ? u'\'' : c; }
// The cast matters where char is signed: 0x92 would be negative there and never equal the
// constant.
char FoldSmartQuote(char c) { return static_cast<unsigned char>(c) == 0x92 ? '\'' : c; }

std::u16string FoldSmartQuotes(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out) c = FoldSmartQuote(c);
  return out;
}

std::string FoldSmartQuotes(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = FoldSmartQuote(c);
  return out;
}

std::u16string StripLineBreaks(const std::u16string& text) {
  return ReplaceAll(ReplaceAll(ReplaceAll(text, u"\x0B", u""), u"\n", u""), u"\r", u"");
}

std::string StripLineBreaks(const std::string& text) {
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "\x0B", ""), "\n", ""), "\r", "");
}

std::string BytesToHexText(const uint8_t* bytes, size_t count, int groupSize) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  if (!bytes) return out;
  for (size_t i = 0; i < count; ++i) {
    // groupSize is tested before it divides. With groupSize 2, the bytes 1, 2, 3, 4 give "0102
    // 0304".
    if (groupSize > 0 && i > 0 && i % static_cast<size_t>(groupSize) == 0) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::u16string Utf16TextToHexText(const char16_t* text, size_t length) {
  std::string bytes;
  for (size_t i = 0; text && i < length; ++i) {
    // The bytes are split by arithmetic, so the result does not depend on the machine's byte
    // order: "A" gives "4100".
    bytes += static_cast<char>(text[i] & 0xFF);
    bytes += static_cast<char>(text[i] >> 8);
  }
  std::string hex = BytesToHexText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
  return std::u16string(hex.begin(), hex.end());
}

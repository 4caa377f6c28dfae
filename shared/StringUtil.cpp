/*
 * Edits and compares short texts without keeping any state of its own. The public replace
 * functions share one template, and the two comparisons share one loop that walks both texts
 * character by character. Case folding and the pairing of two-byte characters follow the active
 * code page, so the result of a comparison can change with it. The rest builds numbers, URLs,
 * dates and XML text as new strings and leaves its arguments untouched.
 */
#include "shared/StringUtil.h"

#include "platform/base/Escape.h"
#include "platform/codepage/CodePage.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

template <class S>
S ReplaceAllImpl(const S& text, const S& search, const S& replacement) {
  // An empty text is found at every position, so the loops below would not end.
  if (search.empty()) return text;
  S out = text;
  // Replacing "a" by "aa" in "aba" gives "aabaa": from steps over the source text only, so
  // inserted text is not searched.
  if (replacement.find(search) != S::npos) {
    // One pass: searching from the start again would never end.
    S result;
    size_t from = 0;
    for (size_t at = out.find(search); at != S::npos; at = out.find(search, from)) {
      result.append(out, from, at - from);
      result += replacement;
      from = at + search.size();
    }
    result.append(out, from, S::npos);
    return result;
  }
  // Starting over also finds matches that a replacement has just joined: removing "ab" from "aabb"
  // leaves "ab", which then goes too.
  for (size_t at = out.find(search); at != S::npos; at = out.find(search))
    out.replace(at, search.size(), replacement);
  return out;
}

// Lower case of one single-byte character of the active code page.
unsigned FoldByte(unsigned b) {
  if (b >= 'A' && b <= 'Z') return b + 32;
  if (platform::codepage::ActiveCodePage() == platform::codepage::kWindows1252) {
    // In this code page small letters lie 32 above the capitals; 0xD7 is the multiplication sign
    // and has no small form.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return b + 32;
    // These three capitals have their small letters 16 higher, 0x8A at 0x9A for example, and the
    // one below pairs with 0xFF.
    if (b == 0x8A || b == 0x8C || b == 0x8E) return b + 16;
    if (b == 0x9F) return 0xFF;
  }
  return b;
}

// Next character of an 8-bit text as one number: a two-byte character of
// the active code page is lead << 8 | trail.
unsigned NextChar(const unsigned char*& p, int cp, bool fold) {
  unsigned c = *p++;
  // A lead byte right before the terminating zero counts as a single character, so p never moves
  // past the end. Pairs are returned unfolded, because a trail byte can have the value of an ASCII
  // letter.
  if (platform::codepage::IsLeadByte(cp, static_cast<uint8_t>(c)) && *p) return (c << 8) | *p++;
  return fold ? FoldByte(c) : c;
}

int CompareImpl(const char* a, const char* b, bool fold) {
  auto pa = reinterpret_cast<const unsigned char*>(a ? a : "");
  auto pb = reinterpret_cast<const unsigned char*>(b ? b : "");
  int cp = platform::codepage::ActiveCodePage();
  // Runs until both texts end. The shorter one supplies 0 from its end on and so sorts first: "ab"
  // against "abc" compares 0 with 'c' and gives -1.
  while (*pa || *pb) {
    unsigned ca = *pa ? NextChar(pa, cp, fold) : 0;
    unsigned cb = *pb ? NextChar(pb, cp, fold) : 0;
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

}  // namespace

std::u16string ReplaceAll(const std::u16string& text, const std::u16string& search,
                          const std::u16string& replacement) {
  return ReplaceAllImpl(text, search, replacement);
}

std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement) {
  return ReplaceAllImpl(text, search, replacement);
}

std::string ReplaceAllText(const std::string& text, const std::string& search,
                           const std::string& replacement) {
  return ReplaceAllImpl(text, search, replacement);
}

int CompareText(const char* a, const char* b) { return CompareImpl(a, b, false); }
int CompareTextNoCase(const char* a, const char* b) { return CompareImpl(a, b, true); }

bool MatchAffixNoCase(const std::string& text, const std::string& affix, bool atStart) {
  if (text.size() < affix.size()) return false;
  // The size test above keeps this subtraction from wrapping. For "song.MP3" and ".mp3" the offset
  // is 8 - 4 = 4; an empty affix matches every text.
  size_t offset = atStart ? 0 : text.size() - affix.size();
  for (size_t i = 0; i < affix.size(); ++i)
    if (FoldByte(static_cast<unsigned char>(text[offset + i])) !=
        FoldByte(static_cast<unsigned char>(affix[i])))
      return false;
  return true;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return MatchAffixNoCase(text, prefix, true);
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  return MatchAffixNoCase(text, suffix, false);
}

std::string NumberToText(int32_t value, int base, int width, char fill) {
  char buf[40];
  if (base == 16)
    std::snprintf(buf, sizeof buf, "%x", static_cast<uint32_t>(value));
  else if (base == 8)
    std::snprintf(buf, sizeof buf, "%o", static_cast<uint32_t>(value));
  else
    std::snprintf(buf, sizeof buf, "%d", value);
  std::string text = buf;
  // Pads but never cuts: 10 in base 16 with width 4 and fill '0' gives "000a", while a longer text
  // stays whole. The cast keeps the comparison signed, so a negative width adds nothing.
  if (width != -1 && static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), fill);
  return text;
}

// Without a dot, find gives npos and substr returns the whole text.
std::string CutAtFirstDot(const std::string& text) { return text.substr(0, text.find('.')); }

std::string StripUrlQueryAndFragment(const std::string& url) {
  // A '?' inside the fragment does no harm: "p#a?b" becomes "p#a" here and "p" in the next step.
  std::string out = url.substr(0, url.find('?'));
  return out.substr(0, out.find('#'));
}

std::string CombineUrl(const std::string& base, const std::string& relative) {
  std::string out = base;
  if (out.empty() || out.back() != '/') out += '/';
  // Drops just one leading slash, so "a/" and "/b" join as "a/b". An empty base still yields a
  // leading slash.
  out += !relative.empty() && relative[0] == '/' ? relative.substr(1) : relative;
  return out;
}

std::string BuildDateTextFrom(const std::string& compilerDate) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  // Filled up to three entries below, so that the indexing stays valid for a short or empty date.
  std::vector<std::string> words;
  std::istringstream in(compilerDate);
  for (std::string w; in >> w;) words.push_back(w);  // runs of blanks count as one
  while (words.size() < 3) words.emplace_back();
  // An unknown month name leaves January. "Apr 1 2007" gives month 4 and day "01", hence
  // "20070401".
  int month = 1;
  for (int i = 0; i < 12; ++i)
    if (CompareTextNoCase(words[0].c_str(), kMonths[i]) == 0) month = i + 1;
  std::string day = words[1].size() == 1 ? "0" + words[1] : words[1];
  char mm[16];
  std::snprintf(mm, sizeof mm, "%02d", month);
  return words[2] + mm + day;
}

// The compiler sets __DATE__ when it translates this source file, so rebuilding other files alone
// does not move the date.
std::string GetBuildDateText() { return BuildDateTextFrom(__DATE__); }

std::u16string XmlEscapeStandard(const std::u16string& text) {
  return platform::base::EscapeXml<std::u16string>(text);
}

std::u16string XmlAttributeEscape(const std::u16string& text) {
  // Writes a tab as "&#9;" and a line feed as "&#10;". An XML parser turns such characters into
  // blanks when they stand literally in an attribute value, but keeps them when written as
  // references.
  auto controlRefs = [](std::u16string& out, char16_t c) {
    if (c >= 0x20) {
      out += c;
      return;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "&#%u;", unsigned(c));
    for (const char* p = buf; *p; ++p) out += char16_t(*p);
  };
  return platform::base::EscapeXml<std::u16string>(text, {.apostrophe = false}, controlRefs);
}


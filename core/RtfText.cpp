/*
 * Turns RTF into plain UTF-16 text in one pass over the bytes. A stack of groups carries the state
 * that braces open and close: whether text is dropped and how long a Unicode fallback is. Bytes
 * gather in a pending buffer and are decoded when a UTF-16 character has to follow them or the
 * input ends, which keeps the output in order. Line ends are a single \n until a last pass widens
 * them to \r\n.
 */
#include "core/RtfText.h"

#include <cstdint>
#include <vector>

#include "platform/codepage/CodePage.h"

namespace core {

namespace {

// Counts the base entry too, so 255 nested groups get a state of their own. It bounds the memory
// that a run of opening braces can take.
constexpr size_t kMaxDepth = 256;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Destinations whose content is not text of the document.
bool IsSkippedDestination(std::string_view word) {
  static const char* const kSkipped[] = {
      "fonttbl", "colortbl", "stylesheet", "info",   "pict",     "object",  "header", "footer",
      "headerl", "headerr",  "footerl",    "footerr", "fldinst", "themedata", "listtable",
      "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "datastore", "latentstyles",
  };
  for (const char* s : kSkipped)
    if (word == s) return true;
  return false;
}

// A new group starts as a copy of its parent, so groups inside a skipped one are skipped as well,
// and popping brings the outer values back.
struct Group {
  bool skip = false;
  int unicodeSkip = 1;  // \ucN: fallback characters after \uN
};

}  // namespace

std::u16string RtfToText(std::string_view rtf) {
  std::u16string out;
  std::string pending;  // 8-bit characters, decoded together
  // Decoding a whole run at once keeps a double-byte character together when its two bytes arrive
  // as separate \'hh escapes.
  auto flush = [&] {
    if (pending.empty()) return;
    out += platform::codepage::ToUtf16(pending);
    pending.clear();
  };
  std::vector<Group> groups{Group{}};
  size_t skipFallback = 0;  // characters of a \uN fallback still to drop
  bool starred = false;     // "\*" opened the group: an optional destination
  size_t i = 0;
  // The skip test comes first, so characters of a dropped group do not use up the fallback count.
  auto emit8 = [&](char c) {
    if (groups.back().skip) return;
    if (skipFallback > 0) {
      --skipFallback;
      return;
    }
    pending += c;
  };
  // Flushes first; otherwise bytes read earlier would land behind this character.
  auto emit16 = [&](char16_t c) {
    if (groups.back().skip) return;
    flush();
    out += c;
  };
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      if (groups.size() < kMaxDepth) groups.push_back(groups.back());
      starred = false;
      ++i;
      continue;
    }
    if (c == '}') {
      // The base entry is never popped, so groups.back() stays valid when closing braces outnumber
      // opening ones.
      if (groups.size() > 1) groups.pop_back();
      skipFallback = 0;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      emit8(c);
      ++i;
      continue;
    }
    // A control symbol or word.
    ++i;
    if (i >= rtf.size()) break;
    const char s = rtf[i];
    if (!IsLetter(s)) {
      ++i;
      switch (s) {
        case '\\':
        case '{':
        case '}':
          emit8(s);
          break;
        case '~':
          emit16(u'\u00A0');
          break;
        case '-':
          break;  // an optional hyphen
        case '_':
          emit16(u'\u2011');
          break;
        case '*':
          starred = true;
          break;
        case '\'':
          // Here i is already past the quote. \'e9 gives 14 * 16 + 9 = 233, passed on as one byte.
          if (i + 1 < rtf.size() && HexValue(rtf[i]) >= 0 && HexValue(rtf[i + 1]) >= 0) {
            emit8(char(HexValue(rtf[i]) * 16 + HexValue(rtf[i + 1])));
            i += 2;
          } else if (i < rtf.size() && HexValue(rtf[i]) >= 0) {
            ++i;  // one digit where two belong: no character
          }
          break;
        case '\r':
        case '\n':
          emit16(u'\n');  // "\" before a line end is a paragraph
          break;
        default:
          break;
      }
      continue;
    }
    size_t start = i;
    while (i < rtf.size() && IsLetter(rtf[i]) && i - start < 32) ++i;
    const std::string_view word = rtf.substr(start, i - start);
    bool negative = false, hasNumber = false;
    int64_t number = 0;
    if (i < rtf.size() && rtf[i] == '-') {
      negative = true;
      ++i;
    }
    while (i < rtf.size() && IsDigit(rtf[i])) {
      // Stops growing below 1,000,000,000, so a long run of digits cannot overflow; the surplus
      // digits are still consumed and do not turn into text.
      if (number < 100000000) number = number * 10 + (rtf[i] - '0');
      hasNumber = true;
      ++i;
    }
    if (negative) number = -number;
    // Takes one blank at most; a second one is text.
    if (i < rtf.size() && rtf[i] == ' ') ++i;  // the delimiter belongs to the word

    if (starred || IsSkippedDestination(word)) {
      starred = false;
      // The base group is never marked: a destination word outside any braces would otherwise
      // silence the rest of the document.
      if (groups.size() > 1) groups.back().skip = true;
      continue;
    }
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
      emit16(u'\n');
    } else if (word == "tab" || word == "cell") {
      emit16(u'\t');
    } else if (word == "emdash") {
      emit16(u'\u2014');
    } else if (word == "endash") {
      emit16(u'\u2013');
    } else if (word == "bullet") {
      emit16(u'\u2022');
    } else if (word == "lquote") {
      emit16(u'\u2018');
    } else if (word == "rquote") {
      emit16(u'\u2019');
    } else if (word == "ldblquote") {
      emit16(u'\u201C');
    } else if (word == "rdblquote") {
      emit16(u'\u201D');
    } else if (word == "uc" && hasNumber) {
      groups.back().unicodeSkip = number < 0 ? 0 : int(number > 8 ? 8 : number);
    } else if (word == "u" && hasNumber) {
      if (!groups.back().skip) {
        emit16(char16_t(uint16_t(int16_t(number))));
        skipFallback = size_t(groups.back().unicodeSkip);
      }
    }
  }
  // Bytes at the very end have no later character to push them out.
  flush();
  // Line ends as the viewer's edit control shows them.
  std::u16string text;
  text.reserve(out.size() + out.size() / 16);
  for (char16_t ch : out) {
    if (ch == u'\n')
      text += u"\r\n";
    else
      text += ch;
  }
  return text;
}

}  // namespace core

/*
 * Holds the process-wide metrics and message font and measures text with them. MeasureText first
 * strips the prefix marks, then reduces the text to a list of line widths; the widest one gives
 * the width and their count times the line height gives the height. All widths come from the
 * virtual CharWidth, so a replaced font changes every layout that uses the default argument.
 */
#include "platform/ui/Metrics.h"

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {
Metrics g_metrics;
const Font* g_font = nullptr;
const Font g_builtInFont;

// Used as a divisor, so a replacement font must give "x" a positive width. The built-in font gives
// 8 * 6 = 48.
int TabWidth(const Font& font) { return 8 * font.CharWidth(u'x'); }

// Width of one line segment (no line breaks inside).
int SegmentWidth(std::u16string_view s, unsigned flags, const Font& font) {
  int w = 0;
  for (char16_t c : s) {
    if (c == u'\t' && (flags & kDtExpandTabs)) {
      int tab = TabWidth(font);
      // Moves to the next tab stop, even from a stop: with 48-pixel tabs, 10 becomes 48 and 48
      // becomes 96.
      w = (w / tab + 1) * tab;
    } else {
      w += font.CharWidth(c);
    }
  }
  return w;
}

// Breaks one paragraph into lines no wider than maxWidth; returns the widths.
void WrapParagraph(std::u16string_view para, int maxWidth, unsigned flags, const Font& font,
                   std::vector<int>& widths) {
  size_t pos = 0;
  while (true) {
    size_t lineStart = pos;
    int lineWidth = 0;
    size_t lastBreak = std::u16string_view::npos;
    while (pos < para.size()) {
      // Measured again from the line start because a tab's width depends on where it stands.
      int next = SegmentWidth(para.substr(lineStart, pos - lineStart + 1), flags, font);
      // The first character is accepted even when too wide; otherwise pos would not advance and
      // the loop would not end.
      if (next > maxWidth && pos > lineStart) break;
      if (para[pos] == u' ') lastBreak = pos;
      lineWidth = next;
      ++pos;
    }
    if (pos >= para.size()) {
      widths.push_back(lineWidth);
      return;
    }
    // "aa bb" within 20 overflows at 22 on the first "b", so the line ends at the blank with width
    // 12 and "bb" starts the next. Without a usable blank the line is cut before the character
    // that did not fit.
    if (lastBreak != std::u16string_view::npos && lastBreak > lineStart) {
      std::u16string_view line = para.substr(lineStart, lastBreak - lineStart);
      while (!line.empty() && line.back() == u' ') line.remove_suffix(1);
      widths.push_back(SegmentWidth(line, flags, font));
      pos = lastBreak + 1;
    } else {
      widths.push_back(lineWidth);
    }
    while (pos < para.size() && para[pos] == u' ') ++pos;
    // Blanks at the end of the paragraph do not open another line.
    if (pos >= para.size()) return;
  }
}
}  // namespace

const Metrics& GetMetrics() { return g_metrics; }
void SetMetrics(const Metrics& m) { g_metrics = m; }
void ResetMetrics() { g_metrics = Metrics{}; }

int Font::CharWidth(char16_t c) const {
  switch (c) {
    case u'i':
    case u'l':
    case u'j':
    case u'\'':
    case u'.':
    case u',':
    case u':':
    case u';':
    case u'!':
    case u'|':
    case u'I':
      return 3;
    case u' ':
    case u'f':
    case u't':
    case u'r':
    case u'(':
    case u')':
      return 4;
    case u'm':
    case u'w':
    case u'M':
    case u'W':
      return 10;
    default:
      break;
  }
  // A tab measured without kDtExpandTabs ends up here and takes no width.
  if (c < 0x20) return 0;
  if (c >= u'A' && c <= u'Z') return 7;
  if (c >= 0x2E80) return 12;  // ideographs and wide scripts
  return 6;
}

const Font& MessageFont() { return g_font ? *g_font : g_builtInFont; }
// Only the pointer is kept, so the font must outlive its use here.
void SetMessageFont(const Font* font) { g_font = font; }

std::u16string StripPrefix(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The character after "&" is copied without being looked at, so "&&&x" gives "&x". A single
    // "&" at the end is dropped.
    if (text[i] == u'&' && i + 1 < text.size())
      ++i;
    else if (text[i] == u'&')
      continue;
    out.push_back(text[i]);
  }
  return out;
}

// Single line wins over word break, and maxWidth counts only for word break. Empty text still
// makes one line of width 0; a final line break adds an empty line.
Size MeasureText(std::u16string_view text, int maxWidth, unsigned flags, const Font& font) {
  std::u16string shown = (flags & kDtNoPrefix) ? std::u16string(text) : StripPrefix(text);
  std::vector<int> widths;
  if (flags & kDtSingleLine) {
    std::u16string one;
    for (char16_t c : shown) one.push_back(c == u'\n' || c == u'\r' ? u' ' : c);
    widths.push_back(SegmentWidth(one, flags, font));
  } else {
    size_t start = 0;
    while (true) {
      size_t nl = shown.find(u'\n', start);
      std::u16string_view para = std::u16string_view(shown).substr(
          start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
      if (!para.empty() && para.back() == u'\r') para.remove_suffix(1);
      if (flags & kDtWordBreak)
        WrapParagraph(para, std::max(maxWidth, 1), flags, font, widths);
      else
        widths.push_back(SegmentWidth(para, flags, font));
      if (nl == std::u16string::npos) break;
      start = nl + 1;
    }
  }
  Size s;
  for (int w : widths) s.width = std::max(s.width, w);
  s.height = static_cast<int>(widths.size()) * font.LineHeight();
  return s;
}

}  // namespace platform::ui

// The characters XML and HTML give meaning to, written as entities: & < >
// and " always, ' as &apos; unless told otherwise. The characters XML 1.0
// cannot hold at all, not even as references (the C0 controls but tab, line
// feed and carriage return; U+FFFE and U+FFFF), are left out, but a vertical
// tab (a line break inside a paragraph of a deck) becomes a line feed. Every
// other character passes through a function of the caller's, which appends
// it as it is by default; that is where callers put what their format adds
// (character references, replacements).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <type_traits>

namespace platform::base {

struct XmlEscapes {
  // ' as &apos;; false leaves it as it is (text in elements and in
  // attributes quoted with ", and HTML).
  bool apostrophe = true;
  // Every character reaches the caller's function, also those XML cannot
  // hold: for a house format that writes its own references for them.
  bool keepControls = false;
};

// The entity for c under the rules, or nullptr when c is not one of them.
constexpr const char* XmlEntity(char32_t c, XmlEscapes rules = {}) {
  switch (c) {
    case U'&':
      return "&amp;";
    case U'<':
      return "&lt;";
    case U'>':
      return "&gt;";
    case U'"':
      return "&quot;";
    case U'\'':
      return rules.apostrophe ? "&apos;" : nullptr;
    default:
      return nullptr;
  }
}

// Whether XML 1.0 can hold the character (as itself or as a reference).
// Code units of UTF-8 and UTF-16 beyond ASCII count as characters it holds.
constexpr bool XmlCanHold(char32_t c) {
  if (c < 0x20) return c == U'\t' || c == U'\n' || c == U'\r';
  return c != 0xFFFE && c != 0xFFFF;
}

// text (a string or string view of char or char16_t) with what XML cannot
// hold left out and a vertical tab as a line feed, as the escaper below
// does: for a CDATA section, which takes everything else as it is.
template <class Out, class Text>
Out XmlHoldableText(const Text& text) {
  Out out;
  out.reserve(text.size());
  for (auto c : text) {
    using Unit = std::make_unsigned_t<decltype(c)>;
    const char32_t code = char32_t(Unit(c));
    if (code == U'\v')
      out.push_back(typename Out::value_type('\n'));
    else if (XmlCanHold(code))
      out.push_back(typename Out::value_type(c));
  }
  return out;
}

// text (a string or string view of char or char16_t) escaped into a new
// string of type Out; other(out, c) appends each character that has no
// entity.
template <class Out, class Text, class Other>
Out EscapeXml(const Text& text, XmlEscapes rules, Other&& other) {
  Out out;
  out.reserve(text.size());
  for (auto c : text) {
    using Unit = std::make_unsigned_t<decltype(c)>;
    const char32_t code = char32_t(Unit(c));
    if (!rules.keepControls && code == U'\v') {
      other(out, decltype(c)('\n'));
    } else if (!rules.keepControls && !XmlCanHold(code)) {
      continue;
    } else if (const char* entity = XmlEntity(code, rules)) {
      for (; *entity; ++entity) out.push_back(typename Out::value_type(*entity));
    } else {
      other(out, c);
    }
  }
  return out;
}

template <class Out, class Text>
Out EscapeXml(const Text& text, XmlEscapes rules = {}) {
  return EscapeXml<Out>(text, rules, [](Out& out, auto c) { out.push_back(typename Out::value_type(c)); });
}

// The text of a piece of HTML as a reader sees it: the tags left out, the
// entities XML writes (and &#39; and &nbsp;) read back, line ends and tabs
// as blanks, every run of blanks one space and none at the ends. For the
// short, well-formed HTML the suite writes itself (its logs): an entity it
// does not know, and a tag left open, stay as they are and are cut off.
inline std::string PlainTextOfHtml(std::string_view html) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'},  {"&lt;", '<'},    {"&gt;", '>'},  {"&quot;", '"'},
      {"&#39;", '\''}, {"&apos;", '\''}, {"&nbsp;", ' '}};
  std::string text;
  bool inTag = false;
  for (size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (inTag || c == '<') {
      inTag = c != '>';
      continue;
    }
    if (c == '&') {
      bool found = false;
      for (const auto& [entity, plain] : kEntities)
        if (html.substr(i, entity.size()) == entity) {
          text += plain;
          i += entity.size() - 1;
          found = true;
          break;
        }
      if (found) continue;
    }
    text += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
  }
  std::string tidy;
  for (char c : text)
    if (c != ' ' || (!tidy.empty() && tidy.back() != ' ')) tidy += c;
  while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
  return tidy;
}

}  // namespace platform::base

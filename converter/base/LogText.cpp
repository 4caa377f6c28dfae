#include "converter/base/LogText.h"

#include <cstdint>

#include "platform/base/Escape.h"
#include "platform/codepage/CodePage.h"

namespace {

// XML 1.0 allows tab, line feed and carriage return below 0x20.
bool IsXmlForbiddenControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) { return platform::codepage::Utf16ToUtf8(text); }

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t c;
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      c = b & 0x07;
    } else
      return false;
    if (i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
      return false;
    i += extra + 1;
  }
  return true;
}

std::string ToUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  return Utf16ToUtf8(platform::codepage::ToUtf16(text));
}

std::string HtmlEscape(std::string_view text) {
  return platform::base::EscapeXml<std::string>(text, {.apostrophe = false});
}

std::string XmlTextEscape(std::string_view text) {
  return platform::base::EscapeXml<std::string>(text);
}

std::string CdataEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 3) == "]]>") {
      out += "]]]]><![CDATA[>";
      i += 2;
      continue;
    }
    char c = text[i];
    out += IsXmlForbiddenControl(static_cast<unsigned char>(c)) ? '?' : c;
  }
  return out;
}

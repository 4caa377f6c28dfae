/*
 * Brings 8-bit and wide text to UTF-8 and escapes it for the place it goes to: an HTML page, an
 * XML attribute or element, or a CDATA section.
 */
#include "converter/base/LogText.h"

#include <cstdint>

#include "platform/base/Escape.h"
#include "platform/codepage/CodePage.h"

namespace {

// XML 1.0 allows tab, line feed and carriage return below 0x20.
bool IsXmlForbiddenControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) { return platform::codepage::Utf16ToUtf8(text); }

bool IsValidUtf8(std::string_view text) { return platform::codepage::IsUtf8(text); }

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
    // The first section ends after the two brackets and the next begins with the closing angle, so
    // neither holds the whole end mark. Adding 2 here plus the loop's own step passes all three
    // characters.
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

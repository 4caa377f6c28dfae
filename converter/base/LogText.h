#pragma once
// Text helpers of the conversion log and the statistics file. Both files are
// UTF-8; the converter's 8-bit texts are either UTF-8 already (texts made
// from wide text) or in the active code page (texts from the command line and
// the document), so 8-bit texts pass through ToUtf8 before they are written.
#include <string>
#include <string_view>

// Wide text to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view text);
// 8-bit text to UTF-8: well-formed UTF-8 stays as it is, anything else is
// read in the active code page.
std::string ToUtf8(std::string_view text);
// Text for the content of an HTML page: &, <, > and " become entities.
std::string HtmlEscape(std::string_view text);
// Text for an XML attribute or element: &, <, >, " and ' become entities;
// control characters that XML 1.0 cannot carry become "?".
std::string XmlTextEscape(std::string_view text);
// Text for the inside of a CDATA section: every "]]>" is split across two
// sections, and control characters that XML cannot carry become "?".
std::string CdataEscape(std::string_view text);

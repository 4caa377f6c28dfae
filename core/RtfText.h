// The text of a rich-text (RTF) document, for a viewer that shows plain
// text: paragraphs and line breaks as line ends, tabs, the document's 8-bit
// characters (\'hh, in the system's code page) and Unicode characters
// (\uN with its \ucN fallback skipped); font, colour and style tables,
// pictures, fields' instructions and other destinations are left out.
// Input of any shape ends in a text: groups nested deeper than the reader
// follows are read as text of their level, and a document cut short keeps
// what was read.
#pragma once

#include <string_view>
#include <string>

namespace core {

std::u16string RtfToText(std::string_view rtf);

}  // namespace core

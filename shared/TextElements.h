// XML elements that hold one text, as the on-demand topic and viewer files
// are written and read.
#pragma once

#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

// A new element of the document holding a text node with the text
// (written in the active code page); not linked into the document yet.
tinyxml2::XMLElement* NewTextElement(tinyxml2::XMLDocument& document, const char* name,
                                     const std::u16string& text);
// The text of the element's first child when that child is a text node;
// empty otherwise (also for a null element).
std::u16string GetElementText(const tinyxml2::XMLElement* element);

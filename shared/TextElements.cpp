/*
 * Writes and reads elements holding one text. Both directions go through the active code page, so
 * the two conversions must stay a matching pair.
 */
#include "shared/TextElements.h"

#include <tinyxml2.h>

#include "shared/TextConversion.h"

tinyxml2::XMLElement* NewTextElement(tinyxml2::XMLDocument& document, const char* name,
                                     const std::u16string& text) {
  tinyxml2::XMLElement* element = document.NewElement(name);
  element->InsertEndChild(document.NewText(WideToAnsi(text).c_str()));
  return element;
}

std::u16string GetElementText(const tinyxml2::XMLElement* element) {
  if (!element) return u"";
  const tinyxml2::XMLNode* first = element->FirstChild();
  // ToText gives null for other node kinds, such as a comment.
  const tinyxml2::XMLText* text = first ? first->ToText() : nullptr;
  return text && text->Value() ? AnsiToWide(text->Value()) : u"";
}

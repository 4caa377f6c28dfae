// Texts of the player's XML files come from the deck: a slide title may hold
// a vertical tab (a line break inside a paragraph) or other control
// characters, which XML 1.0 cannot carry.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include "converter/export/PresentationXml.h"

TEST(XmlText, ControlCharactersOfATitleLeaveAWellFormedFile) {
  struct Case {
    std::string given, written;
  } cases[] = {
      {"1. Power Point\t\x0B", "1. Power Point\t\n"},
      {"a\x01"
       "b\x1F"
       "c\rd",
       "abc\rd"},
      {"plain ]]> text\x0B", "plain ]]> text\n"},  // no CDATA section, still no control character
  };
  for (const Case& c : cases) {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* title = doc.NewElement("title");
    doc.InsertEndChild(title);
    SetCDataText(*title, c.given);
    EXPECT_EQ(title->GetText(), c.written);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    for (const char* p = printer.CStr(); *p; ++p) {
      const unsigned char ch = static_cast<unsigned char>(*p);
      EXPECT_TRUE(ch >= 0x20 || ch == '\t' || ch == '\n' || ch == '\r') << "character " << int(ch);
    }
  }
}

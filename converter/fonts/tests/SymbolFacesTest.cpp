// The symbol faces' codes as the Unicode characters they show, drawn in
// fonts-dejavu-core's DejaVuSans.ttf (the face they are drawn with).
#include "converter/fonts/SymbolFaces.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/gdi/Font.h"

namespace {

const char* const kWideFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Codes whose characters a deck's reader knows by sight.
TEST(SymbolFaces, CodesShowTheCharactersTheFaceDraws) {
  struct {
    std::u16string_view face;
    char16_t code;
    char16_t shown;
  } cases[] = {
      {u"Symbol", u'a', u'\u03B1'},       // Greek on the Latin letters
      {u"Symbol", u'W', u'\u03A9'},
      {u"Symbol", u'3', u'3'},             // digits stay
      {u"Symbol", 0xA3, u'\u2264'},        // less than or equal, not a pound sign
      {u"Symbol", 0xA7, u'\u2663'},        // the four suits in their order
      {u"Symbol", 0xA8, u'\u2666'},
      {u"Symbol", 0xA9, u'\u2665'},
      {u"Symbol", 0xAA, u'\u2660'},
      {u"Symbol", 0xF0B7, u'\u2022'},      // a symbol-area code
      {u"SYMBOL", 0xB3, u'\u2265'},        // any case
      {u"Wingdings", 0xD8, u'\u27A2'},     // the common bullets
      {u"Wingdings", 0x76, u'\u2756'},
      {u"Wingdings", 0x71, u'\u2751'},
      {u"Wingdings", 0xFC, u'\u2714'},
      {u"Wingdings", 0x81, u'\u2460'},
      {u"Webdings", 0x34, u'\u25B6'},
      {u"Webdings", 0x3D, u'\u25CF'},    // record is a circle, stop the square
      {u"Webdings", 0x3C, u'\u25A0'},
      {u"Webdings", 0xD9, u'\u2601'},
      {u"Zapf Dingbats", 0x6C, u'\u25CF'},
      {u"starbats", 0xF095, u'\u2022'},  // the bullet of files the office suite writes
  };
  for (const auto& c : cases) {
    auto shown = MapSymbolBullet(c.face, c.code);
    ASSERT_TRUE(shown) << std::hex << int(c.code);
    EXPECT_EQ(int(*shown), int(c.shown)) << std::hex << int(c.code);
  }
  EXPECT_FALSE(MapSymbolBullet(u"Symbol", 0x7F));  // the face draws nothing there
  EXPECT_FALSE(MapSymbolBullet(u"Symbol", 0xF0));
  EXPECT_FALSE(MapSymbolBullet(u"Arial", u'a'));   // not a symbol face
}

// No code of any table shows the missing-glyph box.
TEST(SymbolFaces, EveryMappedCharacterIsInTheFaceItIsDrawnWith) {
  std::FILE* file = std::fopen(kWideFace, "rb");
  ASSERT_TRUE(file) << kWideFace << " is missing (fonts-dejavu-core)";
  std::fclose(file);
  platform::gdi::LogFont lf;
  lf.height = -1024;
  auto font = platform::gdi::Font::FromFile(kWideFace, lf);
  ASSERT_TRUE(font);
  for (std::u16string_view face : {u"Symbol", u"Wingdings", u"Webdings", u"Monotype Sorts", u"StarBats"}) {
    int mapped = 0;
    for (char16_t code = 0x20; code < 0x100; ++code) {
      auto shown = MapSymbolBullet(face, code);
      if (!shown) continue;
      ++mapped;
      EXPECT_TRUE(*shown == u' ' || font->HasGlyph(*shown))
          << std::hex << int(code) << " shows U+" << int(*shown) << ", which the face lacks";
    }
    EXPECT_GT(mapped, 7);
  }
}

}  // namespace

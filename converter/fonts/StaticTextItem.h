#pragma once
// One piece of static text: its characters, font and colour, and where the
// layout puts it (twips). Shared by the text layout of shapes and the text
// of metafiles.
#include <cstdint>
#include <memory>
#include <string>

#include "converter/fonts/FontSpec.h"
#include "converter/swf/SwfRecords.h"

struct StaticTextItem {
  StaticTextItem() = default;
  // Copies duplicate the font.
  StaticTextItem(const StaticTextItem& o)
      : text(o.text),
        font(o.font ? std::make_unique<FontSpec>(*o.font) : nullptr),
        color(o.color),
        x(o.x),
        y(o.y),
        width(o.width),
        height(o.height),
        descent(o.descent),
        offset(o.offset),
        line(o.line),
        level(o.level),
        buildParagraph(o.buildParagraph),
        fontIndex(o.fontIndex),
        asianFontIndex(o.asianFontIndex),
        symbolFontIndex(o.symbolFontIndex),
        noLineStart(o.noLineStart),
        addedSpace(o.addedSpace) {}
  StaticTextItem& operator=(const StaticTextItem& o) {
    if (this != &o) *this = StaticTextItem(o);
    return *this;
  }
  StaticTextItem(StaticTextItem&&) = default;
  StaticTextItem& operator=(StaticTextItem&&) = default;

  std::u16string text;
  std::unique_ptr<FontSpec> font;
  SwfColor color{255, 255, 255, 255};
  double x = 0, y = 0;  // y is the top of the piece's box
  double width = 0, height = 0;
  double descent = 0;  // of the height, the part below the baseline
  std::uint16_t offset = 0;  // first character in the text after field substitution
  std::uint16_t line = 0;    // line number; the paragraph number while pieces are split
  std::int32_t level = 0;
  std::int32_t buildParagraph = 0;
  std::uint16_t fontIndex = 0xFFFF, asianFontIndex = 0xFFFF, symbolFontIndex = 0xFFFF;
  std::int32_t noLineStart = 0;  // may not begin a line (Japanese rules)
  std::int32_t addedSpace = 0;   // the blank added after a closing line break
};

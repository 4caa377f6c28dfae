#pragma once
// The layout of a shape's static text: the text cut into pieces of one
// style and one word, their fonts, the lines with their bullets and
// numbers, tab stops, wrapping, spacing, alignment and anchoring. All
// positions and sizes are twips.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "converter/fonts/StaticTextItem.h"
#include "converter/swf/SwfRecords.h"
#include "converter/text/TextMeasurer.h"

class BulletPicture;
class List;
class PPTCharSheet;
class PPTParaSheet;
class TextBox;

struct TabEntry {
  double position = 0;  // twips from the text area's left edge
  uint16_t type = 0;    // 0 left, 1 centre, other right
};

struct StaticTextLine {
  uint16_t lineNumber = 1;
  uint16_t paragraphNumber = 1;
  double startX = 0;
  int16_t width = 0;
  // Percent (0 or more) or master units (below 0) until the spacing step,
  // twips after it.
  int16_t lineSpacing = 100, spaceAfter = 0, spaceBefore = 0;
  uint16_t alignment = 0;  // 0 left, 1 centre, 2 right, 3 justified
  uint8_t wrapped = 1;     // 0 on a line ended by a paragraph end, line feed or vertical tab
  std::unique_ptr<StaticTextItem> bullet;
  double textX = 0, bulletX = 0;
  uint8_t flags = 0;        // bit 0 bullet colour, bit 1 bullet size, bit 2 number
  uint16_t pictureUse = 0;  // the shape's n-th picture bullet, from 1; 0 for none
  const BulletPicture* picture = nullptr;
};

struct TextLayoutInput {
  std::u16string text;               // after field substitution
  const TextBox* textBox = nullptr;  // runs, language runs, ruler, bullet list
  const PPTCharSheet* chars = nullptr;
  const PPTParaSheet* paras = nullptr;
  const List* fonts = nullptr;  // the presentation's Font list
  uint16_t defaultLanguage = 0;
  int32_t textType = 1;
  // The text rectangle and its margins.
  double rectLeft = 0, rectTop = 0, rectRight = 0, rectBottom = 0;
  double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  int32_t wrap = 0;    // 2: no wrapping
  int32_t anchor = 0;  // 0..9
  int32_t buildLevel = 0;
  int32_t topicKind = 0;  // 1 and 2 make no bullets
  // A colour value that is not RGB, resolved; null keeps the bytes.
  std::function<SwfColor(uint32_t)> resolveColor;
  const TextMeasurer* measurer = nullptr;  // null: the installed fonts
  // The loaded bullet picture of a picture index; null (no picture, or it
  // does not load) gives the bullet character instead.
  std::function<const BulletPicture*(uint16_t index)> bulletPicture;
};

struct TextLayout {
  std::list<StaticTextItem> pieces;
  std::vector<StaticTextLine> lines;
  std::vector<TabEntry> tabs;  // entry 0 is the line start
  double maxLineWidth = 0;
  double textHeight = 0;
  double shiftX = 0, shiftY = 0;
  int32_t buildParagraphs = 1;
};

TextLayout LayOutStaticText(const TextLayoutInput& in);

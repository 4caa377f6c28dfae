#pragma once
// The measure of static text, shared by the text of shapes and the text of
// metafiles so that both put their pieces alike, from the very font the
// glyphs are drawn with (converter/fonts' choice of face, character by
// character, "Arial Unicode MS" standing in where a face lacks one).
#include <string_view>

#include "converter/fonts/FontSpec.h"

struct StaticTextItem;

struct TextSize {
  double width = 0, height = 0;  // twips
  // Of the height, the part below the baseline (the face's descent); the
  // rest lies above it up to the top of "X", where a glyph's drawing puts
  // y = 0. Pieces of one line share a baseline through it.
  double descent = 0;
  // The face's ascent above the baseline (twips), for callers that place
  // text by its cell.
  double ascent = 0;
};

// Twips per point and em unit of a measurement at an em height of 4096:
// 200/9 twips per point over 4096.
inline constexpr double kTwipsPerPointPerEm4096 = 0.005425347222222222;

// Upright text (escapement 0): the width is the sum of the advances the
// glyphs are drawn with, the height reaches from the face's descent below
// the baseline to the top of "X". Turned text (an escapement) keeps the box
// of its outlines: from the pen's start to the end of the last advance and
// from the lowest descent (or the baseline) to the top of the tallest glyph
// (at least the top of "X"), turned as the pen runs. The FontSpec's height
// is in points.
TextSize MeasureStaticText(const FontSpec& spec, std::u16string_view text);

// Measures the item's text with its FontSpec (height in points): width and
// height in twips. The text is wide unless `narrow` is set
// (Shape::SetStaticStrWH).
void SetStaticStrWH(StaticTextItem* item, int32_t narrow);

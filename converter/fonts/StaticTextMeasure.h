#pragma once
// The measure of static text, shared by the text of shapes and the text of
// metafiles so that both put their pieces alike: the box of a text's
// outlines in the installed fonts at an em of 4096, scaled to the FontSpec's
// height in points and given in twips.
#include <string_view>

#include "converter/fonts/FontSpec.h"

struct TextSize {
  double width = 0, height = 0;  // twips
};

// Twips per point and em unit of a measurement at an em height of 4096:
// 200/9 twips per point over 4096.
inline constexpr double kTwipsPerPointPerEm4096 = 0.005425347222222222;

// The box reaches from the pen's start to the end of the last advance and
// from the lowest descent (or the baseline) to the top of the tallest glyph
// (at least the top of "X"). The FontSpec's height is in points; its
// escapement turns the box as the pen runs.
TextSize MeasureStaticText(const FontSpec& spec, std::u16string_view text);

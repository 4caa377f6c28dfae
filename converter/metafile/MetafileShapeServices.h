#pragma once
// The few services of the shape and text export that the metafile
// interpreter needs and that nothing else provides yet: the picture colour
// adjustment and the static-text item with its measurement. Its SWF
// characters travel in a List as SwfObjectItem.
#include <cstdint>
#include <memory>
#include <string>

#include "converter/fonts/FontSpec.h"
#include "converter/fonts/StaticTextItem.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/swf/SwfRecords.h"

// Adjusts pixels in place: grey (or black-and-white) first, then brightness
// (-32767..32767) and contrast (16.16, 65536 = unchanged). alphaIndex is the
// byte of a pixel that holds alpha (3 for RGBA and for RGB without alpha, 0
// for ARGB).
void AdjustPictureColors(std::uint8_t* pixels, std::size_t count, int bytesPerPixel, int brightness,
                         int contrast, int alphaIndex, bool greyScale, bool blackAndWhite);

// Measures the item's text with its font at a text height in twips (the
// metafile's own measure: static text of shapes is measured by
// Shape::SetStaticStrWH): the
// width is the sum of the glyph advances, the height the cap height of the
// face. Errors are thrown as WException with "Shape::SetStaticStrWH" in the
// stack.
void SetStaticStrWH(StaticTextItem& item, int textHeightTwips);
